// SPDX-License-Identifier: MIT
// Items as strings, on streams and through std::format: the exact bytes Print writes to a file;
// and the channel over memory they print through, with a file channel's flush rules.
#include "itembuf/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"
#include "testing/files.h"

namespace itembuf {
namespace {

// What Print writes to a regular file.
std::string PrintedToAFile(const TItem& item) {
  test_kit::TTempPath path("printed.txt");
  TTextOut out;
  out.Open(path.Path().c_str());
  item.Print(out);
  out.Close();
  CheckIO();
  return test_kit::ReadFile(path.Path());
}

// Every kind, and buffers empty, nested, holding one item twice, longer than a channel's
// buffer, and nested deeper than a print keeps on its stack. Owns them all.
class FormatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kinds = {Keep(TItemChar::Create('A')), Keep(TItemChar::Create('\xE9')),
             Keep(TItemNum::Create(0)),
             Keep(TItemNum::Create(std::numeric_limits<std::int32_t>::min()))};
    TBuffer* empty = NewBuffer();
    TBuffer* shared = NewBuffer();
    shared->Put(Kinds[0]);
    shared->Put(Kinds[0]);
    TBuffer* nested = NewBuffer();
    nested->Put(Kinds[2]);
    nested->Put(shared);
    nested->Put(empty);
    TBuffer* longer = NewBuffer();
    for (int i = 0; i < 60; ++i) longer->Put(Keep(TItemNum::Create(1000 * i)));
    TBuffer* deep = NewBuffer();
    TBuffer* level = deep;
    for (int i = 0; i < 40; ++i) {
      TBuffer* next = NewBuffer();
      level->Put(next);
      level = next;
    }
    level->Put(Kinds[3]);
    for (TItem* each :
         {static_cast<TItem*>(empty), static_cast<TItem*>(shared), static_cast<TItem*>(nested),
          static_cast<TItem*>(longer), static_cast<TItem*>(deep)}) {
      Kinds.push_back(each);
    }
  }
  void TearDown() override {
    for (TBuffer* buffer : Buffers) buffer->DetachAll();
    for (TItem* item : Owned) TItem::Free(item);
  }
  TItem* Keep(TItem* item) { return Owned.emplace_back(item); }
  TBuffer* NewBuffer() {
    TBuffer* buffer = TBuffer::Create();
    Buffers.push_back(buffer);
    Keep(buffer);
    return buffer;
  }

  std::vector<TItem*> Kinds;
  std::vector<TBuffer*> Buffers;
  std::vector<TItem*> Owned;
};

TEST_F(FormatTest, EveryFormGivesTheBytesPrintWritesToAFile) {
  for (const TItem* item : Kinds) {
    const std::string printed = PrintedToAFile(*item);
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(ToString(*item), printed);
    std::ostringstream stream;
    stream << *item;
    EXPECT_EQ(stream.str(), printed);
#if ITEMBUF_HAS_FORMATTER
    EXPECT_EQ(std::format("{}", *item), printed);
    EXPECT_EQ(std::format("<{}>", *item), "<" + printed + ">");
#endif
  }
  EXPECT_EQ(ToString(*Kinds[0]), " A");
  EXPECT_EQ(ToString(*Kinds[4]), "(\r\n) BufCount= 0\r\n");
}

#if ITEMBUF_HAS_FORMATTER
// Each kind has the formatter, as itself and as a TItem; format options are refused.
TEST_F(FormatTest, TheFormatterTakesEveryKindAndNoOptions) {
  const TItemNum& number = *static_cast<const TItemNum*>(Kinds[2]);
  const TItemChar& character = *static_cast<const TItemChar*>(Kinds[0]);
  const TBuffer& buffer = *Buffers[1];
  EXPECT_EQ(std::format("{}{}", number, character), " 0 A");
  EXPECT_EQ(std::format("{}", buffer), "(\r\n A A) BufCount= 2\r\n");
  EXPECT_THROW((void)std::vformat("{:x}", std::make_format_args(number)), std::format_error);
}
#endif

TEST(StringOut, KeepsAFileChannelsFlushRules) {
  TStringOut text;
  TTextOut& out = text.Channel();
  EXPECT_FALSE(out.IsCharDevice());
  out.WriteStr("abc").WriteLn();
  EXPECT_EQ(text.Text(), "") << "a line end flushed";
  out.Flush();
  EXPECT_EQ(text.Text(), "abc\r\n");
  const std::string full(TTextOut::kBufferSize, 'x');
  out.WriteStr(full);
  EXPECT_EQ(text.Text(), "abc\r\n" + full) << "a full buffer waited";
  out.WriteInt(-42);
  out.Close();
  EXPECT_EQ(text.Text(), "abc\r\n" + full + "-42");
  EXPECT_EQ(PendingIOError(), 0);
}

// A sink that cannot grow is an exhausted heap, raised by the check as EOutOfMemory.
TEST(StringOut, AnExhaustedHeapIsRaisedByTheCheckAsOutOfMemory) {
  const auto exhausted = [](void*, const char*, std::size_t) noexcept { return kHeapExhausted; };
  TTextOut out(exhausted, nullptr);
  out.WriteStr("lost").Flush();
  EXPECT_EQ(PendingIOError(), kHeapExhausted);
  EXPECT_THROW(CheckIO(), EOutOfMemory);
  EXPECT_EQ(PendingIOError(), 0);
}

}  // namespace
}  // namespace itembuf
