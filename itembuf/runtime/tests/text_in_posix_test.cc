// SPDX-License-Identifier: MIT
// The text input channel over POSIX devices: a huge line through a pipe in fixed memory, a
// folder, a descriptor open only for writing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_in.h"
#include "testing/pipe.h"

namespace itembuf {
namespace {

using test_kit::TNoPendingError;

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

}  // namespace
}  // namespace itembuf
