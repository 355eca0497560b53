// SPDX-License-Identifier: MIT
// Channels blocked in read(2) or write(2) and interrupted by a signal carry on: EINTR is not
// an error. The signal handler is installed without SA_RESTART, so the kernel does return
// EINTR. If the signal comes before the call blocks, it proves less, but never fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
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

// Installs a do-nothing SIGUSR1 handler without SA_RESTART while alive.
class TInterruptingSignal {
 public:
  TInterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &FPrevious);
  }
  ~TInterruptingSignal() { sigaction(SIGUSR1, &FPrevious, nullptr); }
  TInterruptingSignal(const TInterruptingSignal&) = delete;
  TInterruptingSignal& operator=(const TInterruptingSignal&) = delete;

 private:
  struct sigaction FPrevious {};
};

TEST(Interrupts, AReadInterruptedBySignalIsRetried) {
  test_kit::TNoPendingError cleanup;
  TInterruptingSignal signal;
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  const pthread_t reader = pthread_self();
  std::thread other([&] {
    std::this_thread::sleep_for(100ms);
    pthread_kill(reader, SIGUSR1);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(::write(fds[1], "line\n", 5), 5);
    ::close(fds[1]);
  });
  TTextIn in(fds[0]);
  in.ReadLn();  // blocks, is interrupted, reads on
  other.join();
  EXPECT_EQ(PendingIOError(), 0);
  EXPECT_TRUE(in.Eof());
  ::close(fds[0]);
}

TEST(Interrupts, AWriteInterruptedBySignalIsRetriedUntilEveryByteIsWritten) {
  test_kit::TNoPendingError cleanup;
  TInterruptingSignal signal;
  test_kit::TPipe pipe;
  const std::size_t filled = test_kit::FillPipe(pipe.Write);  // the channel's write blocks
  const pthread_t writer = pthread_self();
  std::string drained;
  std::thread other([&] {
    std::this_thread::sleep_for(100ms);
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
  EXPECT_EQ(PendingIOError(), 0);
  EXPECT_EQ(drained, std::string(filled, 'f') + std::string(TTextOut::kBufferSize, 'x'));
}

}  // namespace
}  // namespace itembuf
