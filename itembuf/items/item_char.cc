// SPDX-License-Identifier: MIT
#include "itembuf/items/item_char.h"

#include "itembuf/items/internal/ordered_compare.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

TItemChar* TItemChar::Create(char ACh) { return new TItemChar(ACh); }

TCompareResult TItemChar::Compare(const TItem* Other) const noexcept {
  // Plain char may be signed: without the cast '\xC8' would be -56 and sort below 'z' (122), while
  // as unsigned it is 200 and sorts above it.
  return OrderedCompare(this, Other,
                        [](const TItemChar& item) { return static_cast<unsigned char>(item.Ch); });
}

TItemChar* TItemChar::Clone() { return Create(Ch); }

void TItemChar::Print(TTextOut& F) const {
  F.WriteChar(Ch, 2).Flush();
  CheckIO();
}

}  // namespace itembuf
