// SPDX-License-Identifier: MIT
#include "itembuf/runtime/text_out.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "itembuf/runtime/internal/made_once.h"
#include "itembuf/runtime/internal/open_channels.h"
#include "itembuf/runtime/io_error.h"
#include "testing/files.h"
#include "testing/pipe.h"

namespace itembuf {
namespace {

using test_kit::TPipe;

// What one statement writes, flushed, as it reaches a pipe.
std::string Written(const std::function<void(TTextOut&)>& statement) {
  TPipe pipe;
  // Declared after the pipe, so it is destroyed first, while the pipe still exists.
  TTextOut out(pipe.Write);
  statement(out);
  // A pipe gets nothing before the buffer fills or is flushed, even after a line end, so without
  // this the short cases would read back as empty.
  out.Flush();
  EXPECT_EQ(PendingIOError(), 0);
  return pipe.Arrived();
}

struct TFormatCase {
  const char* name;
  std::function<void(TTextOut&)> statement;
  // A std::string rather than a C string, because the expected bytes may hold a NUL, as in the
  // "char" case.
  std::string bytes;
};

TEST(TextOutFormat, WritesEachOperationExactly) {
  // The width counts the character itself and pads on the left: width 5 gives four spaces and the
  // x. Widths of 1 or less add nothing, down to the lowest int, where computing width - 1 would
  // overflow.
  const TFormatCase cases[] = {
      {"char width 2", [](TTextOut& f) { f.WriteChar('A', 2); }, " A"},
      {"space width 2", [](TTextOut& f) { f.WriteChar(' ', 2); }, "  "},
      {"byte above 127", [](TTextOut& f) { f.WriteChar('\xE9', 2); }, " \xE9"},
      {"width 5", [](TTextOut& f) { f.WriteChar('x', 5); }, "    x"},
      {"width 1", [](TTextOut& f) { f.WriteChar('x', 1); }, "x"},
      {"width 0", [](TTextOut& f) { f.WriteChar('x', 0); }, "x"},
      {"width -3", [](TTextOut& f) { f.WriteChar('x', -3); }, "x"},
      {"width int min",
       [](TTextOut& f) { f.WriteChar('x', std::numeric_limits<std::int32_t>::min()); }, "x"},
      {"char", [](TTextOut& f) { f.WriteChar('\0'); }, std::string(1, '\0')},
      {"string", [](TTextOut& f) { f.WriteStr(") BufCount= "); }, ") BufCount= "},
      {"empty string", [](TTextOut& f) { f.WriteStr(""); }, ""},
      {"int min", [](TTextOut& f) { f.WriteInt(std::numeric_limits<std::int32_t>::min()); },
       "-2147483648"},
      {"int max", [](TTextOut& f) { f.WriteInt(std::numeric_limits<std::int32_t>::max()); },
       "2147483647"},
      {"zero", [](TTextOut& f) { f.WriteInt(0); }, "0"},
      {"minus seven", [](TTextOut& f) { f.WriteInt(-7); }, "-7"},
      {"line end", [](TTextOut& f) { f.WriteLn(); }, "\r\n"},
      {"statement", [](TTextOut& f) { f.WriteChar(' ').WriteInt(30).WriteLn(); }, " 30\r\n"},
  };
  for (const TFormatCase& c : cases) EXPECT_EQ(Written(c.statement), c.bytes) << c.name;
}

// Each count of digits, both signs, written where the buffer has room for any number and where
// it has not: the number then fills the buffer, which is written out at once, exactly full.
TEST(TextOutFormat, NumbersOfEveryLengthAtEveryFillOfTheBuffer) {
  std::vector<std::int32_t> values = {0, std::numeric_limits<std::int32_t>::min(),
                                      std::numeric_limits<std::int32_t>::max()};
  // The counter is 64-bit because the last step multiplies 1000000000 by 10, which does not fit in
  // 32 bits.
  for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
    // Both sides of each change in digit count: for power 10 these are 9, 10, -9 and -10.
    for (const std::int64_t value : {power - 1, power, -(power - 1), -power}) {
      values.push_back(static_cast<std::int32_t>(value));
    }
  }
  for (const std::int32_t value : values) {
    // Leaves from 16 bytes of room down to 1. The longest number, the int minimum, takes 11
    // characters, so it fits with room to spare at first and later has to be split.
    for (std::size_t fill = TTextOut::kBufferSize - 16; fill < TTextOut::kBufferSize; ++fill) {
      const std::string before(fill, '.');
      const std::string text = before + std::to_string(value);
      TPipe pipe;
      TTextOut out(pipe.Write);
      out.WriteStr(before).WriteInt(value);
      // At most one write-out can happen, as the text never exceeds 127 + 11 bytes. With 126 bytes
      // before it, -10 makes 129: 128 go out and the final 0 stays buffered.
      const std::size_t written = text.size() >= TTextOut::kBufferSize ? TTextOut::kBufferSize : 0;
      EXPECT_EQ(pipe.Arrived(), text.substr(0, written)) << value << " after " << fill << " bytes";
      EXPECT_EQ(out.Buffered(), text.size() - written) << value << " after " << fill << " bytes";
      out.Flush();
      // Arrived gives only what came since the previous call, so just the remainder is expected
      // here.
      EXPECT_EQ(pipe.Arrived(), text.substr(written)) << value << " after " << fill << " bytes";
      EXPECT_EQ(PendingIOError(), 0);
    }
  }
}

TEST(TextOutFlush, LineEndWaitsOnAPipeUntilFlush) {
  TPipe pipe;
  TTextOut out(pipe.Write);
  // The rest holds only for a device that is not a character device, where a line end does not
  // flush.
  ASSERT_FALSE(out.IsCharDevice());
  out.WriteStr("(").WriteLn();
  EXPECT_EQ(pipe.Arrived(), "");
  EXPECT_EQ(out.Buffered(), 3u);
  out.Flush();
  EXPECT_EQ(pipe.Arrived(), "(\r\n");
  EXPECT_EQ(out.Buffered(), 0u);
}

TEST(TextOutFlush, LineEndWaitsInARegularFileUntilFlush) {
  test_kit::TTempPath path("out.txt");
  TTextOut out;
  out.Open(path.Path().c_str());
  ASSERT_EQ(PendingIOError(), 0);
  out.WriteStr("abc").WriteLn();
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "");
  out.Flush();
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "abc\r\n");
  out.WriteStr("tail");
  // Close writes out the buffered tail itself, with no Flush before it.
  out.Close();
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "abc\r\ntail");
  EXPECT_EQ(PendingIOError(), 0);
}

TEST(TextOutFlush, LineEndFlushesOnACharacterDevice) {
  TTextOut out;
  // What is written here cannot be read back, so the count of buffered bytes has to show when the
  // flush happens.
  out.Open(test_kit::kNullDevice);
  ASSERT_EQ(PendingIOError(), 0);
  EXPECT_TRUE(out.IsCharDevice());
  out.WriteStr("abc");
  // Text alone stays buffered on a character device too; the line end is what sends it.
  EXPECT_EQ(out.Buffered(), 3u);
  out.WriteLn();
  EXPECT_EQ(out.Buffered(), 0u);
}

// The buffer holds 128 bytes: a number here, not the constant, so that the size is pinned.
TEST(TextOutBuffer, AFullBufferIsWrittenOutAtOnce) {
  TPipe pipe;
  TTextOut out(pipe.Write);
  const std::string first(127, 'a');
  out.WriteStr(first);
  EXPECT_EQ(pipe.Arrived(), "");
  out.WriteChar('b');  // the 128th byte fills the buffer
  EXPECT_EQ(pipe.Arrived(), first + "b");
  out.WriteStr("cd");
  EXPECT_EQ(out.Buffered(), 2u);
  EXPECT_EQ(pipe.Arrived(), "");
  // A long statement goes out in whole buffers and keeps the remainder.
  out.WriteStr(std::string(300, 'z'));
  // The 2 bytes waiting and the 300 new ones make 302, which is two buffers of 128 and 46 left
  // over. The first takes "cd" and 126 z, the second 128 z, hence 254.
  EXPECT_EQ(pipe.Arrived(), "cd" + std::string(254, 'z'));
  EXPECT_EQ(out.Buffered(), 300u - 254u);
}

// The list of open channels stays whole whatever order they close in: a close moves both of
// its neighbours' links.
TEST(OpenChannels, StaysWholeWhateverOrderTheyCloseIn) {
#if ITEMBUF_TEST_LINKS_SHARED
  GTEST_SKIP() << "the list's count is private to the library, which a shared build keeps";
#else
  const std::size_t before = TOpenChannels::Listed(1000);
  std::array<int, 3> order{0, 1, 2};
  do {
    SCOPED_TRACE(::testing::PrintToString(order));
    std::array<TTextOut, 3> channels;
    for (TTextOut& channel : channels) channel.Open(test_kit::kNullDevice);
    ASSERT_EQ(TOpenChannels::Listed(1000), before + 3);
    for (std::size_t closed = 0; closed < order.size(); ++closed) {
      channels[static_cast<std::size_t>(order[closed])].Close();
      EXPECT_EQ(TOpenChannels::Listed(1000), before + 2 - closed);
    }
    CheckIO();
  } while (std::next_permutation(order.begin(), order.end()));
#endif
}

// A channel one thread opened and another closes leaves both threads' lists whole, while the
// opener keeps opening and closing its own beside it: the close changes the opener's list, and
// its neighbours there.
TEST(OpenChannels, ACloseOnAnotherThreadLeavesEveryListWhole) {
#if ITEMBUF_TEST_LINKS_SHARED
  GTEST_SKIP() << "the list's count is private to the library, which a shared build keeps";
#else
  constexpr std::size_t kChannels = 300;
  std::vector<std::unique_ptr<TTextOut> > channels;
  for (std::size_t i = 0; i < kChannels; ++i) channels.push_back(std::make_unique<TTextOut>());
  std::atomic<std::size_t> opened{0};
  std::atomic<bool> closedAll{false};
  std::size_t leftInOpenersList = 0;
  std::thread opener([&] {
    for (std::size_t i = 0; i < kChannels; ++i) {
      channels[i]->Open(test_kit::kNullDevice);
      opened.store(i + 1, std::memory_order_release);
      if (i % 3 == 0) channels[i]->Close();  // its own, next to those closed elsewhere
      TTextOut scratch;
      scratch.Open(test_kit::kNullDevice);
    }
    while (!closedAll.load(std::memory_order_acquire)) std::this_thread::yield();
    leftInOpenersList = TOpenChannels::Listed(kChannels + 1);
    CheckIO();
  });
  const std::size_t before = TOpenChannels::Listed(1000);
  for (std::size_t i = 0; i < kChannels; ++i) {
    if (i % 3 == 0) continue;
    while (opened.load(std::memory_order_acquire) <= i) std::this_thread::yield();
    channels[i]->Close();
  }
  closedAll = true;
  opener.join();
  EXPECT_EQ(leftInOpenersList, 0u);
  EXPECT_EQ(TOpenChannels::Listed(1000), before);
#endif
}

// A thread's end takes its list apart: a channel it left open is closed later without reaching
// that list's storage, which the next thread (here likely on the same stack) has for its own.
TEST(OpenChannels, AChannelAnEndedThreadLeftOpenClosesOutsideEveryList) {
#if ITEMBUF_TEST_LINKS_SHARED
  GTEST_SKIP() << "the list's count is private to the library, which a shared build keeps";
#else
  std::array<TTextOut, 3> left;
  std::thread([&] {
    for (TTextOut& channel : left) channel.Open(test_kit::kNullDevice);
  }).join();
  std::size_t listed = 0;
  std::thread([&] {
    TTextOut mine;
    mine.Open(test_kit::kNullDevice);
    for (TTextOut& channel : left) channel.Close();
    listed = TOpenChannels::Listed(10);
    CheckIO();
  }).join();
  EXPECT_EQ(listed, 1u);
#endif
}

// Threads that come to the first use at once make the object once.
TEST(MadeOnce, ThreadsAtTheFirstUseMakeItOnce) {
  for (int round = 0; round < 10; ++round) {
    std::atomic<int*> made{nullptr};
    std::atomic_flag busy;
    std::atomic<int> makes{0};
    std::atomic<bool> go{false};
    int object = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
      threads.emplace_back([&] {
        while (!go.load()) std::this_thread::yield();
        (void)MadeOnce(made, busy, [&]() noexcept {
          ++makes;
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return &object;
        });
      });
    }
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(makes.load(), 1);
  }
}

}  // namespace
}  // namespace itembuf
