// SPDX-License-Identifier: MIT
#include "itembuf/items/item.h"

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/std_channels.h"

namespace itembuf {

// Gives the base item its defaults, for kinds to override: comparison by identity alone, a nil
// clone and a print that raises.
TItem* TItem::Create() { return new TItem; }

TCompareResult TItem::Compare(const TItem* Other) const noexcept {
  return Other == this ? crEqual : crIncomparable;
}

TItem* TItem::Clone() { return nullptr; }

// Out of line, so that the return address lies in Print's caller.
ITEMBUF_NOINLINE void TItem::Print(TTextOut&) const {
  RaiseAbstractError(CallSite(ITEMBUF_RETURN_ADDRESS()));
}

void TItem::Show(const TItem* AItem) {
  if (AItem != nullptr) AItem->Print(StdOut());
}

}  // namespace itembuf
