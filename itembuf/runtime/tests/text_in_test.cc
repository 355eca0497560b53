// SPDX-License-Identifier: MIT
#include "itembuf/runtime/text_in.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "itembuf/runtime/io_error.h"
#include "testing/descriptors.h"

namespace itembuf {
namespace {

using test_kit::TNoPendingError;

// Feeds `input` through a pipe and counts the ReadLn calls until the channel is at its end.
int LinesIn(const std::string& input) {
  test_kit::TPipe pipe;
  EXPECT_EQ(::write(pipe.Write, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  pipe.CloseWrite();
  TTextIn in(pipe.Read);
  int lines = 0;
  while (!in.Eof() && lines < 100) {
    in.ReadLn();
    ++lines;
  }
  // At the end, a further ReadLn neither fails nor moves past a byte 26.
  in.ReadLn();
  EXPECT_TRUE(in.Eof());
  EXPECT_EQ(PendingIOError(), 0) << "input: " << input;
  return lines;
}

TEST(TextInReadLn, EndsLinesByTheLineBreakRules) {
  const struct {
    std::string input;
    int lines;
  } cases[] = {
      {"", 0},
      {"\n", 1},
      {"text\n", 1},
      {"text\r\n", 1},
      {"a\r\n\n", 2},  // CR LF is consumed whole
      {"\n\n", 2},
      {"a\rb\n", 1},  // a CR before another byte does not end the line
      {"a\rb\nc", 2},
      {"\r\r\n", 1},    // the first CR is dropped, the second pairs with LF
      {"a\r", 1},       // end of input after a CR
      {"no break", 1},  // end of input ends the line
      {"a\x1A"
       "b\n",
       1},  // byte 26 is end of input, and stays unread
      {"\x1A\n", 0},
      {"a\r\x1A\n", 1},
      {"a\r\x1A\nb\n", 1},  // the byte after a lone CR is read, not skipped
      {"a\r\nb\n", 2},
      {std::string(4095, 'x') + "\r\nb\n", 2},  // CR and LF in two reads
      {std::string(4095, 'x') + "\r\x1A\nb\n", 1},
      {std::string(10000, 'x') + "\nrest", 2},  // longer than the channel's buffer
  };
  for (const auto& c : cases) EXPECT_EQ(LinesIn(c.input), c.lines) << "input: " << c.input;
}

TEST(TextInReadLn, DiscardsAHugeLineInFixedMemory) {
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  constexpr std::size_t kTotal = std::size_t{1} << 28;
  std::thread writer([fd = fds[1]] {
    const std::string chunk(1 << 16, 'x');
    for (std::size_t sent = 0; sent < kTotal; sent += chunk.size()) {
      if (::write(fd, chunk.data(), chunk.size()) < 0) break;
    }
    (void)!::write(fd, "\nnext\n", 6);
    ::close(fd);
  });
  struct rusage before {
  }, after{};
  ::getrusage(RUSAGE_SELF, &before);
  TTextIn in(fds[0]);
  in.ReadLn();
  ::getrusage(RUSAGE_SELF, &after);
  writer.join();
  EXPECT_EQ(PendingIOError(), 0);
  EXPECT_FALSE(in.Eof());
  in.ReadLn();
  EXPECT_TRUE(in.Eof());
  // 256 MiB went through; the process grew by far less than that.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "KiB";
  ::close(fds[0]);
}

TEST(TextInErrors, ARealReadErrorIsPendingAndEndOfInputIsNot) {
  TNoPendingError cleanup;
  const int folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  {
    TTextIn in(folder);
    in.ReadLn();
    EXPECT_EQ(PendingIOError(), EISDIR);
  }
  ::close(folder);
}

TEST(TextInErrors, ChannelsThatCannotReadRecordTheirCode) {
  {
    TNoPendingError cleanup;
    TTextIn closed;
    closed.ReadLn();
    EXPECT_EQ(PendingIOError(), 103);
  }
  {
    TNoPendingError cleanup;
    const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    TTextIn in(writeOnly);
    in.ReadLn();
    EXPECT_EQ(PendingIOError(), 104);
    ::close(writeOnly);
  }
}

TEST(TextInErrors, APendingErrorMakesReadLnDoNothing) {
  TNoPendingError cleanup;
  test_kit::TPipe pipe;
  ASSERT_EQ(::write(pipe.Write, "a\nb\n", 4), 4);
  pipe.CloseWrite();
  TTextIn in(pipe.Read);
  SetIOError(5);
  in.ReadLn();
  EXPECT_EQ(PendingIOError(), 5);
  ClearIOError();
  in.ReadLn();
  EXPECT_FALSE(in.Eof()) << "the refused ReadLn consumed a line";
  in.ReadLn();
  EXPECT_TRUE(in.Eof());
}

}  // namespace
}  // namespace itembuf
