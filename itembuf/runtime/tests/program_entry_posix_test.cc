// SPDX-License-Identifier: MIT
// What RunProgram changes in the process on POSIX, and what it leaves: SIGPIPE and SIGXFSZ are
// ignored while it runs only where they were at their default action, and only what it
// changed is put back; after it returns, a failure is thrown again.
#include <gtest/gtest.h>

#include <csignal>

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

bool gKeptWhileRunning = false;

TEST(ProgramEntry, KeepsADispositionTheProgramChoseItself) {
  const TDisposition ignored(SIGPIPE, SIG_IGN);
  const TDisposition handled(SIGXFSZ, OnSignal);
  gKeptWhileRunning = false;
  EXPECT_EQ(RunProgram([] {
              gKeptWhileRunning = Handler(SIGPIPE) == SIG_IGN && Handler(SIGXFSZ) == OnSignal;
            }),
            0);
  EXPECT_TRUE(gKeptWhileRunning) << "the program's own handler was replaced";
  EXPECT_EQ(Handler(SIGPIPE), SIG_IGN) << "a disposition it had not changed was put back";
  EXPECT_EQ(Handler(SIGXFSZ), OnSignal);
}

TEST(ProgramEntry, IgnoresWhatIsAtItsDefaultAndPutsItBack) {
  const TDisposition pipe(SIGPIPE, SIG_DFL);
  const TDisposition fileSize(SIGXFSZ, SIG_DFL);
  gKeptWhileRunning = false;
  EXPECT_EQ(RunProgram([] {
              gKeptWhileRunning = Handler(SIGPIPE) == SIG_IGN && Handler(SIGXFSZ) == SIG_IGN;
            }),
            0);
  EXPECT_TRUE(gKeptWhileRunning) << "not ignored while the program ran";
  EXPECT_EQ(Handler(SIGPIPE), SIG_DFL);
  EXPECT_EQ(Handler(SIGXFSZ), SIG_DFL);
}

TEST(ProgramEntry, AfterItReturnsAFailureIsThrownAgain) {
  EXPECT_EQ(RunProgram([] { EXPECT_EQ(RunProgram([] {}), 0); }), 0);
  EXPECT_THROW(RaiseAbstractError(nullptr), EAbstractError);
}

}  // namespace
}  // namespace itembuf
