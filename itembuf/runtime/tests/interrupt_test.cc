// SPDX-License-Identifier: MIT
// Channels blocked in read(2) or write(2) and interrupted by a signal carry on: EINTR is not
// an error. The signal handler is installed without SA_RESTART, so the kernel does return
// EINTR; the signal is sent only once the channel's thread is blocked in the call, as the
// kernel shows it (/proc/self/task/TID/syscall), and the test checks that it arrived.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_in.h"
#include "itembuf/runtime/text_out.h"
#include "testing/descriptors.h"
#include "testing/pipe.h"

namespace itembuf {
namespace {

using namespace std::chrono_literals;

std::atomic<int> gSignals{0};

// Installs a SIGUSR1 handler without SA_RESTART, which counts in gSignals, while alive.
class TInterruptingSignal {
 public:
  TInterruptingSignal() {
    gSignals = 0;
    struct sigaction action {};
    action.sa_handler = [](int) { ++gSignals; };
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &FPrevious);
  }
  ~TInterruptingSignal() { sigaction(SIGUSR1, &FPrevious, nullptr); }
  TInterruptingSignal(const TInterruptingSignal&) = delete;
  TInterruptingSignal& operator=(const TInterruptingSignal&) = delete;

 private:
  struct sigaction FPrevious {};
};

// Under qemu-user the kernel shows qemu's own system calls, not the program's.
constexpr const char* kNoSystemCallView =
    "needs the kernel's view of the thread's system call (/proc/self/task/TID/syscall), which "
    "under qemu-user is qemu's";

// Waits until thread `tid` of this process is blocked in system call `number`; whether it came
// to within five seconds.
bool BlockedIn(pid_t tid, long number) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    long current = -1;
    if (std::ifstream(path) >> current && current == number) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

TEST(Interrupts, AReadInterruptedBySignalIsRetried) {
  if (ITEMBUF_TEST_UNDER_QEMU) GTEST_SKIP() << kNoSystemCallView;
  test_kit::TNoPendingError cleanup;
  TInterruptingSignal signal;
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const pthread_t reader = pthread_self();
  const pid_t readerTid = ::gettid();
  std::thread other([&] {
    EXPECT_TRUE(BlockedIn(readerTid, SYS_read));
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(::write(fds[1], "line\n", 5), 5);
    ::close(fds[1]);
  });
  TTextIn in(fds[0]);
  in.ReadLn();  // blocks, is interrupted, reads on
  other.join();
  EXPECT_EQ(gSignals, 1);
  EXPECT_EQ(PendingIOError(), 0);
  EXPECT_TRUE(in.Eof());
  ::close(fds[0]);
}

TEST(Interrupts, AWriteInterruptedBySignalIsRetriedUntilEveryByteIsWritten) {
  if (ITEMBUF_TEST_UNDER_QEMU) GTEST_SKIP() << kNoSystemCallView;
  test_kit::TNoPendingError cleanup;
  TInterruptingSignal signal;
  test_kit::TPipe pipe;
  const std::size_t filled = test_kit::FillPipe(pipe.Write);  // the channel's write blocks
  const pthread_t writer = pthread_self();
  const pid_t writerTid = ::gettid();
  std::string drained;
  std::thread other([&] {
    EXPECT_TRUE(BlockedIn(writerTid, SYS_write));
    pthread_kill(writer, SIGUSR1);
    std::this_thread::sleep_for(100ms);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (drained.size() < filled + TTextOut::kBufferSize &&
           std::chrono::steady_clock::now() < deadline) {
      drained += pipe.Arrived();
      std::this_thread::sleep_for(1ms);
    }
  });
  {
    TTextOut out(pipe.Write);
    out.WriteStr(std::string(TTextOut::kBufferSize, 'x'));  // full: written out, and blocks
  }
  other.join();
  EXPECT_EQ(gSignals, 1);
  EXPECT_EQ(PendingIOError(), 0);
  EXPECT_EQ(drained, std::string(filled, 'f') + std::string(TTextOut::kBufferSize, 'x'));
}

}  // namespace
}  // namespace itembuf
