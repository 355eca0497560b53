// SPDX-License-Identifier: MIT
#include "itembuf/items/item_num.h"

#include "itembuf/items/internal/ordered_compare.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/library_private.h"

namespace itembuf {

// Builds the signed 32-bit item on the shared ordering rule and the text channel.
TItemNum* TItemNum::Create(std::int32_t AValue) { return new TItemNum(AValue); }

TCompareResult TItemNum::Compare(const TItem* Other) const noexcept {
  // With 3 here and 7 in Other, 7 > 3 gives crLess.
  return OrderedCompare(this, Other, [](const TItemNum& item) { return item.Value; });
}

// A derived kind that inherits this clones to a plain TItemNum.
TItemNum* TItemNum::Clone() { return Create(Value); }

void TItemNum::Print(TTextOut& F) const {
  WriteSpacedIntAndFlush(F, Value);  // F.WriteChar(' ').WriteInt(Value).Flush()
  CheckIO();
}

}  // namespace itembuf
