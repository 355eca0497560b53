// SPDX-License-Identifier: MIT
// The fatal path inside the process: each failure raised under RunProgram ends the process
// with its report on standard error and status 1, an exhausted heap included.
#include "itembuf/runtime/fatal.h"

#include <gtest/gtest.h>

#include <string>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/io_error.h"
#include "testing/heap_probe.h"

namespace itembuf {
namespace {

void FailIO() {
  SetIOError(5);
  CheckIO();
}

void ExhaustTheHeap() {
  test_kit::THeapProbe heap;
  heap.FailAll();
  FreeMem(GetMem(16));
}

void RaiseAbstract() { RaiseAbstractError(nullptr); }

// The report as a regular expression of the kind both of GoogleTest's dialects read. Line ends
// are white space: on Windows the death test reads the report back in text mode, as LF. The
// exact bytes are FailureReport's and the process tests' to check.
std::string Report(const std::string& kind, const std::string& message) {
  return "^Exception " + kind + " in module " + PROGRAM_NAME + " at \\w+\\.\\s+" + message +
         "\\.\\s+$";
}

TEST(FatalDeathTest, EachFailureUnderRunProgramIsReportedWithStatusOne) {
  EXPECT_EXIT(RunProgram(FailIO), testing::ExitedWithCode(1),
              Report("EInOutError", "File access denied"));
  EXPECT_EXIT(RunProgram(ExhaustTheHeap), testing::ExitedWithCode(1),
              Report("EOutOfMemory", "Out of memory"));
  EXPECT_EXIT(RunProgram(RaiseAbstract), testing::ExitedWithCode(1),
              Report("EAbstractError", "Abstract Error"));
}

}  // namespace
}  // namespace itembuf
