// SPDX-License-Identifier: MIT
// Items through fmt, as a program that includes <itembuf/fmt.h> formats them: the exact bytes
// Print writes, with fmt's string format options over the whole text, and the pending error left
// alone.
#include "itembuf/fmt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {
namespace {

TEST(Fmt, FormatsEveryKindWithAStringsFormatOptions) {
  const TOwned<TItemNum> number(TItemNum::Create(-7));
  const TOwned<TItemChar> character(TItemChar::Create('A'));
  const TOwned<TBuffer> buffer(TBuffer::Create());
  buffer->Put(character.get());
  buffer->Put(character.get());
  const TItem& item = *number;
  EXPECT_EQ(fmt::format("{}{}", *number, *character), " -7 A");
  EXPECT_EQ(fmt::format("{}", item), " -7");
  EXPECT_EQ(fmt::format("<{}>", item), "< -7>");
  EXPECT_EQ(fmt::format("{}", *buffer), "(\r\n A A) BufCount= 2\r\n");
  const struct {
    std::string_view Format;
    const TItem& Item;
    std::string_view Text;
  } cases[] = {
      {"{:>6}", *number, "    -7"},       {"{:<5}|", *character, " A   |"},
      {"{:*^8}", *character, "*** A***"}, {"{:.2}", *number, " -"},
      {"{:.3}", *buffer, "(\r\n"},        {"{:-^25}", *buffer, "-(\r\n A A) BufCount= 2\r\n--"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fmt::vformat(c.Format, fmt::make_format_args(c.Item)), c.Text) << c.Format;
  }
  // Checked at compile time, as a string's format is.
  EXPECT_EQ(fmt::format(FMT_STRING("{:>4}"), *character), "   A");
  for (const char* refused : {"{:x}", "{:d}", "{:+}", "{:#}"}) {
    EXPECT_THROW((void)fmt::vformat(refused, fmt::make_format_args(item)), fmt::format_error)
        << refused;
  }
  buffer->DetachAll();
}

TEST(Fmt, LeavesAnEarlierPendingErrorAsItWas) {
  const TOwned<TItemNum> number(TItemNum::Create(1));
  SetIOError(28);
  EXPECT_EQ(fmt::format("{}", *number), " 1");
  EXPECT_EQ(PendingIOError(), 28);
  ClearIOError();
}

}  // namespace
}  // namespace itembuf
