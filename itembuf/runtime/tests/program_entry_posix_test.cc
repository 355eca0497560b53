// SPDX-License-Identifier: MIT
// What RunProgram changes in the process on POSIX, and what it leaves: SIGPIPE and SIGXFSZ are
// ignored while it runs only where they were at their default action, and only what it
// changed is put back; after it returns, a failure is thrown again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"

namespace itembuf {
namespace {

void OnSignal(int) {}

// Sets `signal`'s handler while alive, and puts back the one before.
class TDisposition {
 public:
  TDisposition(int signal, void (*handler)(int)) : FSignal(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigaction(signal, &action, &FPrevious);
  }
  ~TDisposition() { sigaction(FSignal, &FPrevious, nullptr); }
  TDisposition(const TDisposition&) = delete;
  TDisposition& operator=(const TDisposition&) = delete;

 private:
  int FSignal;
  struct sigaction FPrevious {};
};

void (*Handler(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

// The handlers of SIGPIPE and SIGXFSZ while the program ran.
void (*gWhileRunning[2])(int) = {};
void RecordWhileRunning() {
  gWhileRunning[0] = Handler(SIGPIPE);
  gWhileRunning[1] = Handler(SIGXFSZ);
}

TEST(ProgramEntry, IgnoresOnlyWhatIsAtItsDefaultAndPutsBackOnlyThat) {
  using THandler = void (*)(int);
  const struct {
    const char* name;
    THandler before[2];  // SIGPIPE's and SIGXFSZ's, as the program left them
    THandler during[2];
  } cases[] = {
      {"at their default", {SIG_DFL, SIG_DFL}, {SIG_IGN, SIG_IGN}},
      {"chosen by the program", {SIG_IGN, OnSignal}, {SIG_IGN, OnSignal}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDisposition pipe(SIGPIPE, c.before[0]);
    const TDisposition fileSize(SIGXFSZ, c.before[1]);
    EXPECT_EQ(RunProgram(RecordWhileRunning), 0);
    EXPECT_EQ(gWhileRunning[0], c.during[0]);
    EXPECT_EQ(gWhileRunning[1], c.during[1]);
    EXPECT_EQ(Handler(SIGPIPE), c.before[0]) << "not put back as it was";
    EXPECT_EQ(Handler(SIGXFSZ), c.before[1]) << "not put back as it was";
  }
}

// A handler the program installs while a call runs (a network module starting, say) is the
// program's: neither the last call's return nor a child forked meanwhile puts SIG_DFL back.
void InstallOwnHandler() {
  struct sigaction own {};
  own.sa_handler = OnSignal;
  sigaction(SIGPIPE, &own, nullptr);
}

std::atomic<bool> gInstalled{false};
std::atomic<bool> gMayReturn{false};
void InstallOwnHandlerAndWait() {
  InstallOwnHandler();
  gInstalled = true;
  while (!gMayReturn) std::this_thread::yield();
}

TEST(ProgramEntry, AHandlerTheProgramSetsMeanwhileStaysItsOwn) {
  {
    const TDisposition pipe(SIGPIPE, SIG_DFL);
    EXPECT_EQ(RunProgram(InstallOwnHandler), 0);
    EXPECT_EQ(Handler(SIGPIPE), OnSignal) << "replaced when the last call returned";
  }
  const TDisposition pipe(SIGPIPE, SIG_DFL);
  std::thread running([] { (void)RunProgram(InstallOwnHandlerAndWait); });
  while (!gInstalled) std::this_thread::yield();
  const pid_t child = fork();
  if (child == 0) _exit(Handler(SIGPIPE) == OnSignal ? 0 : 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  gMayReturn = true;
  running.join();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "replaced in a forked child";
  EXPECT_EQ(Handler(SIGPIPE), OnSignal) << "replaced when the last call returned";
}

TEST(ProgramEntry, AfterItReturnsAFailureIsThrownAgain) {
  EXPECT_EQ(RunProgram([] { EXPECT_EQ(RunProgram([] {}), 0); }), 0);
  EXPECT_THROW(RaiseAbstractError(nullptr), EAbstractError);
}

}  // namespace
}  // namespace itembuf
