// SPDX-License-Identifier: MIT
// The library built without exceptions (as the demo and bench presets build it, and the
// no-exceptions preset tests it): a failure is reported where it is raised on every thread,
// inside RunProgram or not, where a build with exceptions throws it. Compiled without
// exceptions itself, as a program that links that build is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {
namespace {

// The report's first line; the platforms' GoogleTest share only these pattern rules.
constexpr const char* kIOReport = "Exception EInOutError in module .+ at ";

TEST(WithoutExceptions, AFailureOutsideRunProgramIsReportedWhereItIsRaised) {
  EXPECT_EXIT(
      {
        SetIOError(5);
        CheckIO();
        std::exit(0);  // not reached: the check reports and exits with status 1
      },
      testing::ExitedWithCode(1), kIOReport);
}

TEST(WithoutExceptions, AFailureOnAnotherThreadIsReportedWhereItIsRaised) {
  EXPECT_EXIT(
      {
        std::thread([] {
          SetIOError(5);
          CheckIO();
        }).join();
        std::exit(0);
      },
      testing::ExitedWithCode(1), kIOReport);
}

TEST(WithoutExceptions, AnExhaustedHeapIsReportedWhereItIsRaised) {
  EXPECT_EXIT(
      {
        RaiseOutOfMemory(nullptr);
        std::exit(0);
      },
      testing::ExitedWithCode(1), "Exception EOutOfMemory in module .+ at ");
}

}  // namespace
}  // namespace itembuf
