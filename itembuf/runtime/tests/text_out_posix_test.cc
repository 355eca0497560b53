// SPDX-License-Identifier: MIT
// The text output channel over POSIX devices: /dev/full, terminals, packet sockets, signals,
// descriptors open in one direction.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "testing/descriptors.h"
#include "testing/files.h"
#include "testing/pipe.h"

namespace itembuf {
namespace {

using test_kit::TNoPendingError;
using test_kit::TPipe;

// The write-outs a channel makes, each as it reached the device: over a packet socket every
// write(2) arrives as one packet.
std::vector<std::string> WriteOuts(const std::function<void(TTextOut&)>& statements) {
  int fds[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  {
    TTextOut out(fds[1]);
    statements(out);
  }
  std::vector<std::string> packets;
  char packet[4096];
  ssize_t got;
  while ((got = ::recv(fds[0], packet, sizeof packet, MSG_DONTWAIT)) > 0) {
    packets.emplace_back(packet, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return packets;
}

struct TOpenCase {
  const char* name;
  const char* path;  // nullptr: never opened
  int openCode;
};

// Opening an open channel again must neither lose what the first file was still owed nor
// leave its descriptor open.
TEST(TextOutOpen, ReopeningWritesOutAndClosesTheFirstFile) {
  test_kit::TTempPath first("first.txt");
  test_kit::TTempPath second("second.txt");
  const std::string fdDir = "/proc/self/fd";
  auto openDescriptors = [&] {
    return std::distance(std::filesystem::directory_iterator(fdDir),
                         std::filesystem::directory_iterator());
  };
  TTextOut out;
  out.Open(first.Path().c_str());
  const auto withOne = openDescriptors();
  out.WriteStr("owed");
  out.Open(second.Path().c_str());
  ASSERT_EQ(PendingIOError(), 0);
  EXPECT_EQ(test_kit::ReadFile(first.Path()), "owed");
  EXPECT_EQ(openDescriptors(), withOne) << "the first file's descriptor was left open";
  out.WriteStr("next");
  out.Close();
  EXPECT_EQ(test_kit::ReadFile(second.Path()), "next");
}

// Bytes owed to the first file that cannot be written out keep the second from being opened.
TEST(TextOutOpen, AFailedWriteOutOfTheFirstFileLeavesTheSecondUnopened) {
  TNoPendingError cleanup;
  test_kit::TTempPath second("second.txt");
  TTextOut out;
  out.Open("/dev/full");
  out.WriteStr("owed");
  out.Open(second.Path().c_str());
  EXPECT_EQ(PendingIOError(), ENOSPC);
  EXPECT_FALSE(std::filesystem::exists(second.Path()));
  EXPECT_FALSE(out.IsOpen());
}

TEST(TextOutFlush, LineEndReachesATerminalAtOnce) {
  test_kit::TTerminal terminal;
  TTextOut out(terminal.Slave);
  out.WriteStr("hi").WriteLn();
  struct pollfd watch {
    terminal.Master, POLLIN, 0
  };
  ASSERT_EQ(::poll(&watch, 1, 5000), 1);
  char got[8] = {};
  EXPECT_EQ(::read(terminal.Master, got, sizeof got), 4);
  EXPECT_EQ(std::string(got), "hi\r\n");
}

// A statement and its flush reach the device in one write(2), with whatever was buffered
// before; only what overflows the buffer goes out earlier.
TEST(TextOutFlush, AStatementAndItsFlushAreOneWrite) {
  const std::string longText(200, 'z');
  const struct {
    const char* name;
    std::function<void(TTextOut&)> statements;
    std::vector<std::string> writes;
  } cases[] = {
      {"a number item's print",
       [](TTextOut& out) { out.WriteChar(' ').WriteInt(-7).Flush(); },
       {" -7"}},
      {"a character item's print", [](TTextOut& out) { out.WriteChar('A', 2).Flush(); }, {" A"}},
      {"after buffered bytes",
       [](TTextOut& out) { out.WriteStr("xy").WriteChar(' ').WriteInt(10).Flush(); },
       {"xy 10"}},
      {"nothing at all", [](TTextOut& out) { out.Flush(); }, {}},
      {"longer than the buffer",
       [&](TTextOut& out) { out.WriteStr("xy").WriteStr(longText).Flush(); },
       {"xy" + std::string(126, 'z'), std::string(74, 'z')}},
  };
  for (const auto& c : cases) EXPECT_EQ(WriteOuts(c.statements), c.writes) << c.name;
  EXPECT_EQ(PendingIOError(), 0);
}

TEST(TextOutErrors, OnePendingErrorIsSharedByEveryChannel) {
  TNoPendingError cleanup;
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  TPipe pipe;
  {
    TTextOut failing(full);
    TTextOut other(pipe.Write);
    failing.WriteStr("x").WriteLn();
    EXPECT_EQ(PendingIOError(), ENOSPC);
    // While the error is pending, the other channel does nothing and keeps the first code.
    other.WriteStr("lost").Flush();
    EXPECT_EQ(pipe.Arrived(), "");
    EXPECT_EQ(PendingIOError(), ENOSPC);
    try {
      CheckIO();
      ADD_FAILURE() << "CheckIO did not raise";
    } catch (const EInOutError& failure) {
      EXPECT_EQ(failure.Code(), ENOSPC);
    }
    EXPECT_EQ(PendingIOError(), 0);
    EXPECT_NO_THROW(CheckIO());
    other.WriteStr("kept").Flush();
    EXPECT_EQ(pipe.Arrived(), "kept");
  }
  ::close(full);
}

TEST(TextOutErrors, AFailedWriteDiscardsWhatWasBuffered) {
  TNoPendingError cleanup;
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    TTextOut out(full);
    out.WriteStr("abc").Flush();
    EXPECT_EQ(PendingIOError(), ENOSPC);
    EXPECT_EQ(out.Buffered(), 0u);
  }
  ::close(full);
}

// A channel leaves the signal dispositions alone; with SIGPIPE ignored, as the program entry
// does, a pipe without a reader is an I/O error.
TEST(TextOutErrors, WritingToAPipeWithoutReaderFailsWithEpipeWhenSigpipeIsIgnored) {
  TNoPendingError cleanup;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
  {
    TPipe pipe;
    TTextOut untouched(pipe.Write);
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "opening a channel changed SIGPIPE";
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
  TPipe pipe;
  pipe.CloseRead();
  TTextOut out(pipe.Write);
  out.WriteStr("x").Flush();
  EXPECT_EQ(PendingIOError(), EPIPE);
  ::sigaction(SIGPIPE, &before, nullptr);
}

TEST(TextOutErrors, AFailedOpenRecordsTheSystemCodeAndLeavesTheChannelClosed) {
  const TOpenCase cases[] = {
      {"never opened", nullptr, 0},
      {"missing folder", "/nonexistent-itembuf/x", ENOENT},
      {"a folder", "/", EISDIR},
  };
  for (const TOpenCase& c : cases) {
    TNoPendingError cleanup;
    TTextOut out;
    if (c.path != nullptr) out.Open(c.path);
    EXPECT_EQ(PendingIOError(), c.openCode) << c.name;
    ClearIOError();
    out.WriteChar('x');
    EXPECT_EQ(PendingIOError(), 103) << c.name << ": a closed channel is not open";
  }
}

TEST(TextOutErrors, ADescriptorOpenOnlyForReadingIsUnusable) {
  TNoPendingError cleanup;
  const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  {
    TTextOut out(readOnly);
    out.WriteStr("x");
    EXPECT_EQ(PendingIOError(), 105);
  }
  ::close(readOnly);
}

// A channel whose opening thread has ended belongs to no thread: a later thread's fatal path,
// under RunProgram, does not write it out, though that thread may take the ended one's place
// (its stack, its thread-local storage); another thread may be writing to the channel. The
// later thread has a channel of its own, which its fatal path does write out: it lists
// channels, and so has a mark of its own to tell them by.
const char* gOwnPath = nullptr;
TEST(OpenChannels, AnEndedThreadsChannelIsNoLaterThreadsOnTheFatalPath) {
  const test_kit::TTempPath path("ended.txt");
  const test_kit::TTempPath own("own.txt");
  gOwnPath = own.Path().c_str();
  EXPECT_EXIT(
      {
        TTextOut* kept = nullptr;
        std::thread([&] {
          kept = new TTextOut;
          kept->Open(path.Path().c_str());
          kept->WriteStr("from the ended thread");
        }).join();
        kept->WriteStr(", and from this one");
        std::thread([] {
          (void)RunProgram([] {
            TTextOut mine;
            mine.Open(gOwnPath);
            mine.WriteStr("from the failing thread");
            SetIOError(5);
            CheckIO();
          });
        }).join();
        std::_Exit(0);  // not reached: the failure ends the process
      },
      ::testing::ExitedWithCode(1), "Exception EInOutError");
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "");
  EXPECT_EQ(test_kit::ReadFile(own.Path()), "from the failing thread");
}

// Fails on this thread under RunProgram: the fatal path runs, and the process ends.
void FailUnderRunProgram() {
  (void)RunProgram([] {
    SetIOError(5);
    CheckIO();
  });
}

// A channel over a descriptor of the caller's is the thread's own, as one it opened.
TEST(FatalPathChannels, AChannelOverTheCallersDescriptorIsWrittenOut) {
  const test_kit::TTempPath path("callers.txt");
  EXPECT_EXIT(
      {
        const int fd = ::open(path.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        TTextOut out(fd);
        out.WriteStr("held");
        FailUnderRunProgram();
      },
      ::testing::ExitedWithCode(1), "Exception EInOutError");
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "held");
}

// One channel's failed write-out leaves nothing pending that keeps the next one's text back.
TEST(FatalPathChannels, AFailedWriteOutDoesNotKeepTheNextChannelsBack) {
  const test_kit::TTempPath path("after.txt");
  EXPECT_EXIT(
      {
        TTextOut file;
        file.Open(path.Path().c_str());
        file.WriteStr("written");
        TTextOut full;  // listed after, so written out first
        full.Open("/dev/full");
        full.WriteStr("lost");
        FailUnderRunProgram();
      },
      ::testing::ExitedWithCode(1), "Exception EInOutError");
  EXPECT_EQ(test_kit::ReadFile(path.Path()), "written");
}

// The thread's own channels are written out after the report, not before: one over standard
// error shows it.
TEST(FatalPathChannels, TheOwnChannelsComeAfterTheReport) {
  EXPECT_EXIT(
      {
        TTextOut err(STDERR_FILENO);
        err.WriteStr("channel text");
        FailUnderRunProgram();
      },
      ::testing::ExitedWithCode(1), "^Exception EInOutError(.|\n)*channel text$");
}

}  // namespace
}  // namespace itembuf
