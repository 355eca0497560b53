// SPDX-License-Identifier: MIT
// Items as strings, on streams and through std::format: the exact bytes Print writes to a file
// (a stream gets its own line ends); the thread's pending error left as it was; and the
// channel over memory they print through, with a file channel's flush rules.
#include "itembuf/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <limits>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"
#include "testing/files.h"
#include "testing/heap_probe.h"

// operator new, refusable on this thread: a string that cannot grow.
namespace {
thread_local bool tRefuseNew = false;
}  // namespace
// g++ takes the free of a block from this operator new for a mismatch, where both are ours.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  void* block = tRefuseNew ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace itembuf {
namespace {

// Refuses operator new on this thread while it lives.
class TNewRefused {
 public:
  TNewRefused() noexcept { tRefuseNew = true; }
  ~TNewRefused() { tRefuseNew = false; }
  TNewRefused(const TNewRefused&) = delete;
  TNewRefused& operator=(const TNewRefused&) = delete;
};

// `text` with each CR LF as the LF a stream's line end is, in one pass: the CR CR LF of a text
// is CR LF.
std::string WithStreamLineEnds(std::string_view text) {
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\r' || at + 1 == text.size() || text[at + 1] != '\n') lines += text[at];
  }
  return lines;
}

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
    EXPECT_EQ(stream.str(), WithStreamLineEnds(printed));
#if ITEMBUF_HAS_FORMATTER
    EXPECT_EQ(std::format("{}", *item), printed);
    EXPECT_EQ(std::format("<{}>", *item), "<" + printed + ">");
#endif
  }
  EXPECT_EQ(ToString(*Kinds[0]), " A");
  EXPECT_EQ(ToString(*Kinds[4]), "(\r\n) BufCount= 0\r\n");
}

// Only a CR that an LF follows is a line end: a character item that holds a CR keeps it on a
// stream, alone and before a buffer's own line end.
TEST(StreamText, KeepsACarriageReturnThatNoLineFeedFollows) {
  const TOwned<> cr(TItemChar::Create('\r'));
  const TOwned<TBuffer> buffer(TBuffer::Create());
  ASSERT_TRUE(buffer->Put(cr.get()));
  std::ostringstream alone;
  alone << *cr;
  EXPECT_EQ(alone.str(), " \r");
  std::ostringstream held;
  held << *buffer;
  EXPECT_EQ(held.str(), "(\n \r) BufCount= 1\n");
  buffer->DetachAll();
}

// The stream's text is made as the channel hands on its 128-byte write-outs: a CR LF, or a CR
// alone, may end one write-out and go on in the next. Each place of the CR before a buffer's
// line break, and of a CR character item, across two write-outs.
TEST(StreamText, LineEndsAcrossTheChannelsWriteOutsAreTheStreamsOwn) {
  const TOwned<> a(TItemChar::Create('A')), cr(TItemChar::Create('\r')), ten(TItemNum::Create(10));
  for (int items = 55; items <= 64; ++items) {
    for (const bool oddLength : {false, true}) {
      for (const bool withCarriageReturn : {false, true}) {
        SCOPED_TRACE(::testing::Message() << items << " items, odd: " << oddLength
                                          << ", a CR item: " << withCarriageReturn);
        const TOwned<TBuffer> buffer(TBuffer::Create());
        ASSERT_TRUE(buffer->Put(oddLength ? ten.get() : a.get()));  // " 10" or " A"
        for (int i = 1; i < items; ++i) ASSERT_TRUE(buffer->Put(a.get()));
        if (withCarriageReturn) {
          ASSERT_TRUE(buffer->Put(cr.get()));
        }
        std::ostringstream stream;
        stream << *buffer;
        EXPECT_EQ(stream.str(), WithStreamLineEnds(ToString(*buffer)));
        buffer->DetachAll();
      }
    }
  }
}

// A kind of the program's own that prints its text and then a line end.
class TLineItem final : public TItemChar {
 public:
  explicit TLineItem(std::string_view text) noexcept : TItemChar('x'), FText(text) {}
  void Print(TTextOut& F) const override {
    F.WriteStr(FText).WriteLn();
    CheckIO();
  }

 private:
  std::string_view FText;
};

// Whatever comes before a line end, and wherever in the channel's buffer: a CR of the
// program's own stays before the LF (CR CR LF is CR LF), and a CR LF of its own is LF.
TEST(StreamText, ALineEndAfterTheProgramsOwnCarriageReturnsIsTheStreamsOwn) {
  for (const std::string_view text : {"", "a", "\r", "a\r", "\r\r", "a\r\n", "\r\n\r"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    TLineItem item(text);
    std::ostringstream alone;
    alone << item;
    EXPECT_EQ(alone.str(), WithStreamLineEnds(ToString(item)));
    const TOwned<TBuffer> buffer(TBuffer::Create());
    ASSERT_TRUE(buffer->Put(&item));
    std::ostringstream held;
    held << *buffer;
    EXPECT_EQ(held.str(), WithStreamLineEnds(ToString(*buffer)));
    buffer->DetachAll();
  }
}

#if ITEMBUF_HAS_FORMATTER
// Each kind has the formatter, as itself and as a TItem, with a string's format options, which
// apply to the whole text, line ends included; an option a string does not take is refused.
TEST_F(FormatTest, TheFormatterTakesEveryKindWithAStringsFormatOptions) {
  const TItemNum& number = *static_cast<const TItemNum*>(Kinds[2]);
  const TItemChar& character = *static_cast<const TItemChar*>(Kinds[0]);
  const TBuffer& buffer = *Buffers[1];
  const TItem& item = character;
  EXPECT_EQ(std::format("{}{}", number, character), " 0 A");
  EXPECT_EQ(std::format("{}", item), " A");
  const struct {
    std::string_view Format;
    const TItem& Item;
    std::string_view Text;
  } cases[] = {
      {"{:>6}", number, "     0"},       {"{:<5}|", character, " A   |"},
      {"{:*^8}", character, "*** A***"}, {"{:.1}", number, " "},
      {"{:.3}", buffer, "(\r\n"},        {"{:-^25}", buffer, "-(\r\n A A) BufCount= 2\r\n--"},
      {"{:4.3}", buffer, "(\r\n "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::vformat(c.Format, std::make_format_args(c.Item)), c.Text) << c.Format;
  }
  // Checked at compile time, as a string's format is.
  EXPECT_EQ(std::format("{:>4}", character), "   A");
  for (const char* refused : {"{:x}", "{:d}", "{:#}", "{:+}", "{:05}"}) {
    EXPECT_THROW((void)std::vformat(refused, std::make_format_args(number)), std::format_error)
        << refused;
  }
}
#endif

// An earlier statement's error, not yet checked, is neither raised by formatting into memory
// nor lost: after the call the same error is pending.
TEST_F(FormatTest, FormattingLeavesAnEarlierPendingErrorAsItWas) {
  for (const TItem* item : Kinds) {
    SetIOError(28);
    EXPECT_EQ(ToString(*item), PrintedToAFile((ClearIOError(), *item)));
    SetIOError(28);
    (void)ToString(*item);
    EXPECT_EQ(PendingIOError(), 28);
    std::ostringstream stream;
    stream << *item;
    EXPECT_FALSE(stream.str().empty());
    EXPECT_EQ(PendingIOError(), 28);
#if ITEMBUF_HAS_FORMATTER
    EXPECT_FALSE(std::format("{}", *item).empty());
    EXPECT_EQ(PendingIOError(), 28);
#endif
    ClearIOError();
  }
}

// Leaving by an exception, ToString leaves nothing of its own pending, and the caller's error
// is still there.
TEST_F(FormatTest, AFailedToStringLeavesNothingOfItsOwnPending) {
  const TItem& deep = *Kinds.back();
  for (const int earlier : {0, 28}) {
    SCOPED_TRACE(earlier);
    if (earlier != 0) SetIOError(earlier);
    {
      test_kit::THeapProbe heap;
      heap.FailAll();
      const TNewRefused refused;
      EXPECT_THROW((void)ToString(deep), EOutOfMemory);
    }
    EXPECT_EQ(PendingIOError(), earlier);
    ClearIOError();
    EXPECT_EQ(ToString(*Kinds[2]), " 0");
  }
}

// A string that cannot grow at the last write-out is an exhausted heap, never a cut text.
TEST_F(FormatTest, AStringThatCannotGrowRaisesOutOfMemory) {
  // A nested buffer's 60 bytes, more than a string holds without the heap, reach it at the last
  // write-out alone; a long buffer's text grows the string at the write-outs before it.
  for (const TItem* item : {Kinds[6], Kinds[7]}) {
    {
      const TNewRefused refused;
      EXPECT_THROW((void)ToString(*item), EOutOfMemory);
    }
    EXPECT_EQ(PendingIOError(), 0);
  }
}

// The stream operator is one formatted output: a failed stream is not written to, and a
// stream buffer that fails sets badbit.
TEST_F(FormatTest, TheStreamOperatorKeepsTheStreamsState) {
  std::ostringstream failed;
  failed.setstate(std::ios::failbit);
  failed << *Kinds[0];
  EXPECT_EQ(failed.str(), "");
  struct TFailingBuffer : std::streambuf {
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
  } failing;
  std::ostream stream(&failing);
  stream << *Kinds[0];
  EXPECT_TRUE(stream.bad());
  std::ostringstream wide;
  wide << std::setw(5) << *Kinds[0] << '|';
  EXPECT_EQ(wide.str(), "    A|");
}

// A file stream in text mode writes each line end of an item as its platform's own: CR LF on
// Windows, LF on Linux; never CR CR LF.
TEST_F(FormatTest, ATextModeFileStreamGetsItsPlatformsLineEnds) {
  test_kit::TTempPath path("stream.txt");
  {
    std::ofstream file(path.Path());
    file << *Buffers[1];
  }
#ifdef _WIN32
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "(\r\n A A) BufCount= 2\r\n");
#else
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "(\n A A) BufCount= 2\n");
#endif
}

// The channel writes out what it still holds when its TStringOut ends, into a string that is
// still alive (a sanitizer build sees the other order).
TEST(StringOut, ItsEndWritesOutIntoAStringStillAlive) {
  for (int round = 0; round < 2; ++round) {
    TStringOut text;
    text.Channel().WriteStr(std::string(100, 'x')).Flush();
    text.Channel().WriteStr(std::string(100, 'y'));
    EXPECT_EQ(text.Text().size(), 100u);
  }
  EXPECT_EQ(PendingIOError(), 0);
}

// What a flush handed on stays handed on: an error that is pending later, from another
// channel, keeps it neither from the text nor from the close.
TEST(StringOut, AFlushedTextStaysWhateverIsPendingLater) {
  for (const bool readBeforeTheClose : {true, false}) {
    SCOPED_TRACE(readBeforeTheClose ? "read before the close" : "read after the close");
    TStringOut text;
    text.Channel().WriteStr("kept").Flush();
    text.Channel().WriteStr(" lost");
    SetIOError(5);
    if (readBeforeTheClose) {
      EXPECT_EQ(text.Text(), "kept");
    }
    text.Channel().Close();
    EXPECT_EQ(text.Text(), "kept");
    EXPECT_EQ(PendingIOError(), 5);
    ClearIOError();
  }
}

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
