// SPDX-License-Identifier: MIT
// A child forked while other threads enter and leave RunProgram, and open and close channels,
// runs the runtime as a new process would: no lock another thread held at the fork is held in
// the child, and what RunProgram changed for those threads is not the child's.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/internal/open_channels.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"

namespace itembuf {
namespace {

// How a child ended: its exit status, or kHung when it was still running at the deadline (it
// was killed then).
constexpr int kHung = -1;
constexpr int kRunFailed = 2;
constexpr int kSigpipeLeftIgnored = 3;
constexpr int kOthersChannelsListed = 4;
constexpr int kSigpipeNotIgnoredWhileRunning = 5;
constexpr int kOwnListBroken = 6;

const char* Described(int ending) {
  switch (ending) {
    case 0:
      return "ran as a new process";
    case kHung:
      return "hung";
    case kRunFailed:
      return "RunProgram failed";
    case kSigpipeLeftIgnored:
      return "SIGPIPE left ignored after RunProgram returned";
    case kOthersChannelsListed:
      return "channels of the parent's other threads still listed";
    case kSigpipeNotIgnoredWhileRunning:
      return "SIGPIPE or SIGXFSZ not ignored while its own RunProgram ran";
    case kOwnListBroken:
      return "closing another thread's channel changed the child's own list";
    default:
      return "ended otherwise";
  }
}

// How many threads the child starts to take the other threads' storage. ThreadSanitizer ends a
// child of a process with threads that starts one, and qemu-user fails an assertion of its own.
#if ITEMBUF_TEST_UNDER_QEMU || defined(__SANITIZE_THREAD__)
constexpr int kFreshThreads = 0;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kFreshThreads = 0;
#else
constexpr int kFreshThreads = 4;
#endif
#else
constexpr int kFreshThreads = 4;
#endif

// A channel outside every stack that a busy thread of the parent opens and keeps open, which
// the child closes: a static channel's destructor at the child's exit would do as much.
TTextOut gOthersChannel;
std::atomic<bool> gOthersChannelOpen{false};

// The child's statements: a program run with a channel of its own, then the dispositions it
// leaves.
[[noreturn]] void RunAsANewProcess(void (*dispositionBefore)(int)) {
  // This thread has none open; the others' are on stacks the child may give to new threads.
  // The list's count is private to the library, which a shared build keeps.
#if !ITEMBUF_TEST_LINKS_SHARED
  if (TOpenChannels::Listed(1) != 0) std::_Exit(kOthersChannelsListed);
#endif
  // Its list went with its thread, perhaps in the middle of a change, and its storage may be a
  // new thread's now (the C library gives the child's new threads the stacks of the parent's
  // others): the close must reach no list (it would wait for ever on a lock that thread held,
  // or unlink from a new thread's list).
  {
    std::atomic<int> ready{0};
    std::atomic<bool> closed{false};
    std::atomic<bool> broken{false};
    std::vector<std::thread> fresh;
    for (int i = 0; i < kFreshThreads; ++i) {
      fresh.emplace_back([&] {
        TTextOut own;
        own.Open("/dev/null");
        ++ready;
        while (!closed.load()) std::this_thread::yield();
#if !ITEMBUF_TEST_LINKS_SHARED
        if (TOpenChannels::Listed(2) != 1) broken = true;
#endif
      });
    }
    while (ready.load() < kFreshThreads) std::this_thread::yield();
    if (gOthersChannelOpen.load()) gOthersChannel.Close();
    closed = true;
    for (std::thread& thread : fresh) thread.join();
    if (broken.load()) std::_Exit(kOwnListBroken);
  }
  const int status = RunProgram([] {
    // Its own call is the first of the child's: it ignores both, as in a new process.
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
      struct sigaction during {};
      ::sigaction(signal, nullptr, &during);
      if (during.sa_handler != SIG_IGN) std::_Exit(kSigpipeNotIgnoredWhileRunning);
    }
    TTextOut out;
    out.Open("/dev/null");
    out.WriteStr("from the child").Flush();
    CheckIO();
  });
  struct sigaction after {};
  ::sigaction(SIGPIPE, nullptr, &after);
  // The parent's threads were inside RunProgram at the fork; the child's one is not.
  std::_Exit(status != 0                             ? kRunFailed
             : after.sa_handler != dispositionBefore ? kSigpipeLeftIgnored
                                                     : 0);
}

// Waits for every child until `deadline`; those still running then are killed and counted as hung.
std::vector<int> EndingsBy(const std::vector<pid_t>& children,
                           std::chrono::steady_clock::time_point deadline) {
  std::vector<int> endings(children.size(), kHung);
  std::size_t left = children.size();
  while (left > 0 && std::chrono::steady_clock::now() < deadline) {
    for (std::size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      if (endings[i] != kHung || ::waitpid(children[i], &status, WNOHANG) != children[i]) continue;
      endings[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      --left;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (endings[i] != kHung) continue;
    ::kill(children[i], SIGKILL);
    ::waitpid(children[i], nullptr, 0);
  }
  return endings;
}

TEST(Fork, AChildRunsAsANewProcessWhateverTheOtherThreadsHeld) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &before), 0);
  std::atomic<bool> stop{false};
  // The forks begin once every busy thread runs: a thread still starting holds the C library's
  // (or a sanitizer's) locks for its start, which a child that starts threads would wait on.
  std::atomic<int> running{0};
  std::vector<std::thread> busy;
  for (int i = 0; i < 2; ++i) {
    busy.emplace_back([&stop, &running] {
      ++running;
      while (!stop.load(std::memory_order_relaxed)) (void)RunProgram([] {});
    });
    busy.emplace_back([&stop, &running, i] {
      ++running;
      TTextOut kept;  // listed at every fork
      kept.Open("/dev/null");
      if (i == 0) {
        gOthersChannel.Open("/dev/null");
        gOthersChannelOpen = true;
      }
      while (!stop.load(std::memory_order_relaxed)) {
        TTextOut out;
        out.Open("/dev/null");
      }
      ClearIOError();
    });
  }
  // Under qemu-user each fork is the emulator's too, whose own locks a fork while other threads
  // run can leave held in the child (a hang of the emulator's, seen once on two loaded cores):
  // fewer forks there, and more time.
  constexpr int kChildren = ITEMBUF_TEST_UNDER_QEMU ? 8 : 20;
  constexpr auto kDeadline = std::chrono::seconds(ITEMBUF_TEST_UNDER_QEMU ? 60 : 30);
  std::vector<pid_t> children;
  while (running.load() < 4) std::this_thread::yield();
  for (int i = 0; i < kChildren; ++i) {
    const pid_t child = ::fork();
    if (child == 0) RunAsANewProcess(before.sa_handler);
    if (child < 0) {
      ADD_FAILURE() << "fork failed";  // the busy threads are still joined
      break;
    }
    children.push_back(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  for (std::thread& thread : busy) thread.join();
  gOthersChannelOpen = false;
  gOthersChannel.Close();
  // The deadline tells a child that waits for ever from one that is slow: each needs a few
  // milliseconds.
  const std::vector<int> endings =
      EndingsBy(children, std::chrono::steady_clock::now() + kDeadline);
  for (std::size_t i = 0; i < endings.size(); ++i) {
    EXPECT_EQ(endings[i], 0) << "child " << i << ": " << Described(endings[i]);
  }
}

// The program's own fork handlers, registered before the library's (at load, at the first
// priority a program may use: ahead of the library's in a static build), use the library
// before the fork and after it, in the parent and in the child.
std::atomic<bool> gUseTheLibraryInForkHandlers{false};
void OpenAChannel() {
  if (!gUseTheLibraryInForkHandlers.load()) return;
  TTextOut out;
  out.Open("/dev/null");
  out.WriteStr("from a fork handler").Flush();
  ClearIOError();
}
[[gnu::constructor(101)]] void RegisterTheProgramsForkHandlers() {
  (void)::pthread_atfork(OpenAChannel, OpenAChannel, OpenAChannel);
}

TEST(Fork, TheProgramsOwnForkHandlersMayUseTheLibrary) {
  // In a child of its own, so that a fork that never returns is seen as one that hangs.
  const pid_t forking = ::fork();
  if (forking == 0) {
    gUseTheLibraryInForkHandlers = true;
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(0);
    int status = 0;
    const bool ended = child > 0 && ::waitpid(child, &status, 0) == child;
    std::_Exit(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : kRunFailed);
  }
  ASSERT_GT(forking, 0);
  const std::vector<int> endings =
      EndingsBy({forking}, std::chrono::steady_clock::now() + std::chrono::seconds(30));
  EXPECT_EQ(endings[0], 0) << Described(endings[0]);
}

}  // namespace
}  // namespace itembuf
