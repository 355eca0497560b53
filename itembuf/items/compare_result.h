// TCompareResult: the four-valued answer of TItem::Compare, stored in one byte.
#pragma once

#include <cstdint>

#include "itembuf/platform.h"

namespace itembuf {

enum TCompareResult : std::uint8_t {
  crEqual = 0,         // the same object, or the same datum
  crLess = 1,          // this item orders before the other
  crGreater = 2,       // this item orders after the other
  crIncomparable = 3,  // the other is of another kind (nil included), or the kind has no order
};

}  // namespace itembuf
