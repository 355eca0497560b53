// SPDX-License-Identifier: MIT
/// @file
/// What a comparison of two items gives: itembuf::TCompareResult.

/// @enum itembuf::TCompareResult
/// TCompareResult: the four-valued answer of TItem::Compare, stored in one byte.
#pragma once

#include <cstdint>
#include <string_view>

#include "itembuf/platform.h"

namespace itembuf {

enum TCompareResult : std::uint8_t {
  crEqual = 0,         ///< the same object, or the same datum
  crLess = 1,          ///< this item orders before the other
  crGreater = 2,       ///< this item orders after the other
  crIncomparable = 3,  ///< the other is of another kind (nil included), or the kind has no order
};

/// The value's name as the code spells it ("crLess"), for messages and test output.
constexpr std::string_view CompareResultName(TCompareResult result) noexcept {
  switch (result) {
    case crEqual:
      return "crEqual";
    case crLess:
      return "crLess";
    case crGreater:
      return "crGreater";
    case crIncomparable:
      return "crIncomparable";
  }
  return "TCompareResult(?)";
}

}  // namespace itembuf
