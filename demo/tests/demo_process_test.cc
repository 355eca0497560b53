// SPDX-License-Identifier: MIT
// itembuf-demo run as a user runs it: the transcript on a pipe, a file and a terminal, the
// line read of the last step, and the failures it reports.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "demo/tests/demo_runs.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf {
namespace {

using namespace std::chrono_literals;
using namespace test_kit;

// Each test runs the demo in a child process and compares its output, exit status or fatal report
// with what is due. Tests that need no timing use RunChild, which hands back the finished result.
// Those that act while the program waits for its line hold a TChild, mostly with the piped
// standard input set up here, and steer it by writing to the pipe or closing it. Wait then gives
// the whole output, including bytes that ReadStdoutUntil already returned.
TChildSetup DemoReadingAPipe() {
  TChildSetup setup = Demo();
  setup.Stdin = THandle::Pipe;
  return setup;
}

TEST(DemoTranscript, Is164BytesOnAPipe) {
  // Tests below wait for 162 or 164 bytes as plain numbers, so a transcript of another length is
  // named here.
  ASSERT_EQ(kTranscript.size(), 164u);
  const TChildResult result = RunChild(Demo());
  EXPECT_EQ(result.Out, kTranscript);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.Status, 0);
}

TEST(DemoTranscript, IsTheSameInARegularFileAndIgnoresArguments) {
  test_kit::TTempPath out("transcript.txt");
  TChildSetup setup = Demo();
  setup.Args = {"--help", "x"};
  setup.Stdout = THandle::Path;
  setup.StdoutPath = out.Path();
  const TChildResult result = RunChild(setup);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(test_kit::ReadFile(out.Path()), kTranscript);
}

TEST(DemoTranscript, OnAPipeTheLastLineBreakComesAfterTheLineIsRead) {
  TChild child(DemoReadingAPipe());
  ASSERT_EQ(child.ReadStdoutUntil(162, 10s).size(), 162u);
  // While the program waits for its line, the last two bytes stay in its buffer.
  EXPECT_EQ(child.ReadStdoutUntil(164, 300ms), kTranscript.substr(0, 162));
  // Tells output that is held back from a program that ended two bytes short.
  EXPECT_TRUE(child.Running());
  child.WriteStdin("\n");
  const TChildResult result = child.Wait();
  EXPECT_EQ(result.Out, kTranscript);
  EXPECT_EQ(result.Status, 0);
}

TEST(DemoTranscript, OnATerminalEveryByteComesBeforeTheWait) {
  TChildSetup setup = Demo();
  setup.Stdin = THandle::Terminal;
  setup.Stdout = THandle::Terminal;
  TChild child(setup);
  EXPECT_EQ(child.ReadStdoutUntil(164, 10s), kTranscript);
  EXPECT_TRUE(child.Running());
  child.WriteStdin("\n");
  // An assertion, so that a program still waiting ends the test here instead of reaching Wait.
  ASSERT_TRUE(child.ExitsWithin(5s));
  const TChildResult result = child.Wait();
  EXPECT_EQ(result.Out, kTranscript);
  EXPECT_EQ(result.Status, 0);
}

TEST(DemoLineRead, EndsAtALineBreakOrByte26WithStandardInputStillOpen) {
  // The pipe is never closed here, so an exit shows that the bytes ended the line, not the end of
  // input.
  for (const std::string input : {"\n", "text\n", "text\r\n", "\x1A", "abc\x1A", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    TChild child(DemoReadingAPipe());
    child.WriteStdin(input);
    EXPECT_TRUE(child.ExitsWithin(5s));
    const TChildResult result = child.Wait();
    EXPECT_EQ(result.Out, kTranscript);
    EXPECT_EQ(result.Status, 0);
  }
}

TEST(DemoLineRead, ACarriageReturnBeforeAnotherByteDoesNotEndTheLine) {
  for (const std::string input : {"\rx", "text", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    TChild child(DemoReadingAPipe());
    child.WriteStdin(input);
    EXPECT_FALSE(child.ExitsWithin(300ms)) << "the line ended early";
    // After "\r" this completes the pair "\r\n"; after "\rx" and "text" it is a plain line feed.
    child.WriteStdin("\n");
    EXPECT_TRUE(child.ExitsWithin(5s));
    EXPECT_EQ(child.Wait().Status, 0);
  }
}

TEST(DemoLineRead, EndOfInputWhileWaitingEndsTheRunNormally) {
  TChild child(DemoReadingAPipe());
  child.WriteStdin("unfinished");
  ASSERT_EQ(child.ReadStdoutUntil(162, 10s).size(), 162u);
  EXPECT_TRUE(child.Running());
  // End of input counts as the end of the line, not as an I/O error, and the last line break is
  // still written.
  child.CloseStdin();
  const TChildResult result = child.Wait();
  EXPECT_EQ(result.Out, kTranscript);
  EXPECT_EQ(result.Err, "");
  EXPECT_EQ(result.Status, 0);
}

TEST(DemoFailures, AreReportedOnStandardErrorWithStatusOne) {
  const struct {
    const char* name;
    THandle in;
    const char* inPath;
    THandle out;
    const char* outPath;
    // Refers to kTranscript or to a temporary made from ""; the array's brace initialization keeps
    // that temporary alive as long as the array.
    const std::string& transcript;
    const char* message;
  } cases[] = {
      {"stdout closed", THandle::Path, "/dev/null", THandle::Closed, "", "", "I/O error 105\\."},
      {"stdout full", THandle::Path, "/dev/null", THandle::Path, "/dev/full", "",
       "I/O error 28\\."},
      {"stdout without reader", THandle::Path, "/dev/null", THandle::BrokenPipe, "", "",
       "I/O error 32\\."},
      {"stdin a folder", THandle::Path, "/", THandle::Pipe, "", kTranscript, "I/O error 21\\."},
      {"stdin closed", THandle::Closed, "", THandle::Pipe, "", kTranscript, "I/O error 104\\."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChildSetup setup = Demo();
    setup.Stdin = c.in;
    setup.StdinPath = c.inPath;
    setup.Stdout = c.out;
    setup.StdoutPath = c.outPath;
    const TChildResult result = RunChild(setup);
    // A failed standard output receives nothing. When the read fails instead, all 164 bytes are
    // due: the two still buffered at the wait are written out although the run fails.
    EXPECT_EQ(result.Out, c.transcript);
    EXPECT_TRUE(IsFatalReport(result, "EInOutError", c.message));
  }
}

TEST(DemoFailures, TheLastWriteAtTheEndIsCheckedToo) {
  TChild child(DemoReadingAPipe());
  ASSERT_EQ(child.ReadStdoutUntil(162, 10s).size(), 162u);
  child.CloseStdout();  // the final line break now meets no reader
  // Must follow the close: in the other order the program could write its last two bytes to an
  // open pipe and end with status 0.
  child.WriteStdin("\n");
  EXPECT_TRUE(IsFatalReport(child.Wait(), "EInOutError", "I/O error 32\\."));
}

}  // namespace
}  // namespace itembuf
