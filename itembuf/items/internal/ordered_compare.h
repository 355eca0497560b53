// SPDX-License-Identifier: MIT
// The comparison rule shared by the leaf kinds, in its fixed order: identity first, then kind
// (a run-time class-membership test that accepts derived classes; nil is no member), then the
// datum. Private to items/.
#pragma once

#include "itembuf/items/compare_result.h"
#include "itembuf/items/item.h"

namespace itembuf {

template <class TKind, class Datum>
TCompareResult OrderedCompare(const TKind* self, const TItem* Other, Datum datum) noexcept {
  if (Other == self) return crEqual;
  const auto* other = dynamic_cast<const TKind*>(Other);
  if (other == nullptr) return crIncomparable;
  if (datum(*other) == datum(*self)) return crEqual;
  if (datum(*other) > datum(*self)) return crLess;
  return crGreater;
}

}  // namespace itembuf
