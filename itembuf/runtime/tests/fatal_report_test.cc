// SPDX-License-Identifier: MIT
// The fatal path as a process: pending output first, then the report on standard error, byte
// for byte, then exit status 1.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "testing/process.h"
#include "testing/report.h"

namespace itembuf {
namespace {

using test_kit::RunChild;
using test_kit::TChildResult;
using test_kit::TChildSetup;
using test_kit::THandle;

// The fatal path ends the process that takes it, so each case runs this separate program as a
// child and inspects what it left behind.
constexpr const char* kProgram = RAISE_FAILURE_PATH;

// The kind becomes the child's argument, which raise_failure.cc compares with its list of cases to
// choose what to raise.
TChildSetup Raising(const char* kind) {
  TChildSetup setup;
  setup.Program = kProgram;
  setup.Args = {kind};
  return setup;
}

// The report's address, after checking that the run ended with exactly that report.
std::string ReportAddress(const TChildResult& result, const std::string& kind,
                          const std::string& message) {
  // The message is matched as a pattern, which is why callers escape its full stop. A mismatch is
  // recorded without ending the test, so the address is still extracted.
  EXPECT_TRUE(test_kit::IsFatalReport(result, kind, message, "itembuf_raise_failure"));
  return test_kit::ReportAddress(result.Err);
}

TEST(FatalReport, EachKindIsReportedAfterThePendingOutput) {
  // The last three rows differ in how the failure starts: a plain std::bad_alloc is reported as
  // EOutOfMemory, and "thrown" reaches RunProgram as an exception where "abstract" goes through
  // RaiseAbstractError.
  const struct {
    const char* argument;
    const char* kind;
    const char* message;
  } cases[] = {
      {"io", "EInOutError", "File access denied\\."},
      {"memory", "EOutOfMemory", "Out of memory\\."},
      {"bad_alloc", "EOutOfMemory", "Out of memory\\."},
      {"abstract", "EAbstractError", "Abstract Error\\."},
      {"thrown", "EAbstractError", "Abstract Error\\."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const TChildResult result = RunChild(Raising(c.argument));
    // The child never ends this line or flushes it, and its 7 bytes fit in the 128-byte buffer, so
    // they arrive only if the fatal path writes them out.
    EXPECT_EQ(result.Out, "pending");
    ReportAddress(result, c.kind, c.message);
  }
}

TEST(FatalReport, AnExhaustedHeapIsStillReported) {
#ifdef ITEMBUF_SANITIZED
  GTEST_SKIP() << "the sanitizers' allocator cannot run under an address-space cap";
#endif
  // The child allocates 64 KiB blocks until malloc fails, then asks GetMem for the same size.
  const TChildResult result = RunChild(Raising("exhaust"));
  EXPECT_EQ(result.Out, "pending");
  ReportAddress(result, "EOutOfMemory", "Out of memory\\.");
  // With no memory left for an exception, an I/O failure is still reported with its own code.
  const TChildResult io = RunChild(Raising("io_exhausted"));
  EXPECT_EQ(io.Out, "pending");
  ReportAddress(io, "EInOutError", "File access denied\\.");
}

TEST(FatalReport, ACaughtFailureLeavesNothingForALaterTerminateToReport) {
  const TChildResult result = RunChild(Raising("terminate"));
  EXPECT_EQ(result.Signal, SIGABRT);
  EXPECT_EQ(result.Err.find("Exception"), std::string::npos) << result.Err;
}

TEST(FatalReport, NestedProgramsReportOnceAndRestoreTheDispositions) {
  const TChildResult nested = RunChild(Raising("nested"));
  EXPECT_EQ(nested.Status, 0);
  EXPECT_EQ(nested.Err, "");
  EXPECT_EQ(nested.Out, "pending\r\n inner\r\n outer\r\nrestored\n");

  // The inner program has returned, but the outer one is still running when the error is raised,
  // so " outer" is never printed. A stack unwound on the way would add "unwound" to standard error
  // and spoil the match.
  const TChildResult failing = RunChild(Raising("nested_io"));
  EXPECT_EQ(failing.Out, "pending\r\n inner\r\n");
  ReportAddress(failing, "EInOutError", "File access denied\\.");
}

TEST(FatalReport, ACompleteRunWritesNoReport) {
  const TChildResult result = RunChild(Raising("line"));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, "pending\r\n");
  EXPECT_EQ(result.Err, "");
}

TEST(FatalReport, PendingOutputReachesARegularFileBeforeTheReport) {
  test_kit::TTempPath out("out.txt");
  TChildSetup setup = Raising("io");
  setup.Stdout = THandle::Path;
  setup.StdoutPath = out.Path();
  const TChildResult result = RunChild(setup);
  EXPECT_EQ(test_kit::ReadFile(out.Path()), "pending");
  ReportAddress(result, "EInOutError", "File access denied\\.");
}

TEST(FatalReport, UnwritableStandardOutputIsReportedWithItsCode) {
  const struct {
    const char* name;
    THandle out;
    const char* path;
    const char* argument;
    const char* message;
  } cases[] = {
      {"closed", THandle::Closed, "", "line", "I/O error 105\\."},
      {"full device", THandle::Path, "/dev/full", "line", "I/O error 28\\."},
      // The handler's own write-out fails, and its failure replaces the first one.
      {"full device, late", THandle::Path, "/dev/full", "abstract", "I/O error 28\\."},
      {"broken pipe", THandle::BrokenPipe, "", "line", "I/O error 32\\."},
  };
  // The broken pipe yields code 32 (EPIPE) only because RunProgram ignores SIGPIPE; at its default
  // action the signal would kill the child before any report.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChildSetup setup = Raising(c.argument);
    setup.Stdout = c.out;
    setup.StdoutPath = c.path;
    // The kind is EInOutError even for the "abstract" row, where the failed write-out displaces
    // EAbstractError.
    ReportAddress(RunChild(setup), "EInOutError", c.message);
  }
}

}  // namespace
}  // namespace itembuf
