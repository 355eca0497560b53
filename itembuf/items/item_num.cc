#include "itembuf/items/item_num.h"

#include "itembuf/items/internal/ordered_compare.h"
#include "itembuf/runtime/internal/decimal.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

TItemNum* TItemNum::Create(std::int32_t AValue) { return new TItemNum(AValue); }

TCompareResult TItemNum::Compare(const TItem* Other) const noexcept {
  return OrderedCompare(this, Other, [](const TItemNum& item) { return item.Value; });
}

TItemNum* TItemNum::Clone() { return Create(Value); }

// The space and the digits are one write statement; formatted together, they are one copy
// into the channel.
void TItemNum::Print(TTextOut& F) const {
  char text[1 + kMaxDecimalLength];
  char* const end = text + sizeof text;
  char* first = FormatDecimal(Value, end);
  *--first = ' ';
  F.FlushWith(std::string_view(first, static_cast<std::size_t>(end - first)));
  CheckIO();
}

}  // namespace itembuf
