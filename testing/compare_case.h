// SPDX-License-Identifier: MIT
// A row of a Compare table: `self->Compare(other)` must give `result`. Test-only.
#pragma once

#include "itembuf/items/compare_result.h"
#include "itembuf/items/item.h"

namespace itembuf::test_kit {

struct TCompareCase {
  const char* name;
  const TItem* self;
  const TItem* other;
  TCompareResult result;
};

}  // namespace itembuf::test_kit
