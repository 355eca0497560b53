// SPDX-License-Identifier: MIT
// The transcript on pipes, files, the null device and terminals, and the line read of the last
// step.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "demo/tests/process_cases.h"
#include "testing/files.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf::test_kit {
namespace {

using namespace std::chrono_literals;

// ---- The transcript ----

void OnAPipe(const TProgramUnderTest& program, std::string_view) {
  // Pins the size of the expected text itself, since the other cases compare against Transcript()
  // without knowing its length.
  ASSERT_EQ(Transcript().size(), 164u);
  ExpectCompleteRun(program.Run(Demo(program)));
}

void OnARegularFileWhateverTheArguments(const TProgramUnderTest& program, std::string_view) {
  TTempPath out("transcript.txt");
  TChildSetup setup = Demo(program);
  setup.Args = {"--help", "x"};
  setup.Stdout = TChildHandle::Path;
  setup.StdoutPath = out.Path();
  TChildResult result = program.Run(setup);
  // The output went to the file, so its bytes are put into Out for the same check that a run on a
  // pipe gets.
  result.Out = ReadFile(out.Path());
  ExpectCompleteRun(result);
}

// The device keeps nothing to compare, so only the exit status and an empty standard error are
// checked.
void OnTheNullDevice(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::Path;
  setup.StdoutPath = "/dev/null";
  const TChildResult result = program.Run(setup);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
}

// On a pipe and on a file, the last line break stays in the channel's buffer until the line
// is read.
void TheLastLineBreakComesAfterTheLineIsRead(const TProgramUnderTest& program, std::string_view) {
  {
    SCOPED_TRACE("a pipe");
    // TChild starts the setup as it is given, so Launchable is called here; Run does that by
    // itself.
    TChild child(program.Launchable(DemoReadingAPipe(program)));
    ASSERT_TRUE(WaitsForTheLine(child, program));
    // Asks for all 164 bytes but expects 162: the 300 ms give the final CR LF a chance to show up
    // too early.
    EXPECT_EQ(child.ReadStdoutUntil(Transcript().size(), 300ms),
              Transcript().substr(0, BeforeTheLastLineBreak()));
    // Tells a program waiting for its line from one that has already ended without its last line
    // break.
    EXPECT_TRUE(child.Running());
    child.WriteStdin("\n");
    ExpectCompleteRun(child.Wait());
  }
  {
    SCOPED_TRACE("a file");
    TTempPath out("transcript.txt");
    TChildSetup setup = DemoReadingAPipe(program);
    setup.Stdout = TChildHandle::Path;
    setup.StdoutPath = out.Path();
    TChild child(program.Launchable(setup));
    ASSERT_TRUE(GrowsTo(out.Path(), BeforeTheLastLineBreak(), program.Patience()));
    // GrowsTo is asked only for the first 162 bytes. Without this pause, the comparison could pass
    // merely because the file was read before a premature line break reached it.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ReadFile(out.Path()), Transcript().substr(0, BeforeTheLastLineBreak()));
    EXPECT_TRUE(child.Running());
    child.WriteStdin("\n");
    TChildResult result = child.Wait();
    result.Out = ReadFile(out.Path());
    ExpectCompleteRun(result);
  }
}

// Unlike on a pipe or a file, all 164 bytes, the last line break included, must arrive before any
// input is sent.
void OnATerminalEveryByteComesBeforeTheWait(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::Terminal;
  setup.Stdout = TChildHandle::Terminal;
  TChild child(program.Launchable(setup));
  // The wait is the full Patience, not 300 ms, because here the last bytes are expected to come
  // and a slow start must not fail the case.
  EXPECT_EQ(child.ReadStdoutUntil(Transcript().size(), program.Patience()), Transcript());
  EXPECT_TRUE(child.Running());
  child.WriteStdin("\n");
  // Bounds the exit first: if the program hangs, the assertion leaves the function before Wait is
  // reached.
  ASSERT_TRUE(child.ExitsWithin(program.Patience()));
  ExpectCompleteRun(child.Wait());
}

// ---- The line read ----

void EndsAtALineBreakOrByte26WithStandardInputStillOpen(const TProgramUnderTest& program,
                                                        std::string_view) {
  // Standard input is never closed by this case, so an exit within Patience has to come from the
  // bytes sent and not from an end of input.
  for (const std::string input : {"\n", "text\n", "text\r\n", "\x1A", "abc\x1A", "\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    TChild child(program.Launchable(DemoReadingAPipe(program)));
    child.WriteStdin(input);
    EXPECT_TRUE(child.ExitsWithin(program.Patience()));
    ExpectCompleteRun(child.Wait());
  }
}

void ACarriageReturnBeforeAnotherByteDoesNotEndTheLine(const TProgramUnderTest& program,
                                                       std::string_view) {
  // The "\r" row also covers a CR LF that arrives in two writes: the carriage return alone must
  // keep the program waiting, and the "\n" sent later completes the pair.
  for (const std::string input : {"\rx", "text", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    TChild child(program.Launchable(DemoReadingAPipe(program)));
    child.WriteStdin(input);
    // The 300 ms below must be counted from when the program waits. Otherwise a slow start alone
    // would make the check for an early end pass.
    ASSERT_TRUE(WaitsForTheLine(child, program));
    EXPECT_FALSE(child.ExitsWithin(300ms)) << "the line ended early";
    child.WriteStdin("\n");
    EXPECT_TRUE(child.ExitsWithin(program.Patience()));
    ExpectCompleteRun(child.Wait());
  }
}

void EndOfInputWhileWaitingEndsTheRunNormally(const TProgramUnderTest& program, std::string_view) {
  TChild child(program.Launchable(DemoReadingAPipe(program)));
  child.WriteStdin("unfinished");
  // Closing the input only after this point makes the end of input meet a read already under way,
  // with "unfinished" sent and no line end.
  ASSERT_TRUE(WaitsForTheLine(child, program));
  EXPECT_TRUE(child.Running());
  child.CloseStdin();
  ExpectCompleteRun(child.Wait());
}

// Read from a regular file, the line leaves the file's offset just after its end, so that the
// next reader of the same open file gets the rest. A pipe keeps its read-ahead.
void LeavesTheRestOfTheFileToTheNextReader(const TProgramUnderTest& program, std::string_view) {
  // Each rest is what follows the first line's end: "first\n" leaves the offset at 6, "first\r\n"
  // at 7. Byte 26 is not consumed, so the offset stays at 5 and the rest begins with it. The
  // literals are split after \x1A because the "a" and "f" of "after" would otherwise be read as
  // more hex digits.
  const struct {
    const char* name;
    std::string input;
    std::string rest;
  } cases[] = {
      {"line feeds", "first\nsecond\nthird\n", "second\nthird\n"},
      {"CR LF", "first\r\nsecond\r\n", "second\r\n"},
      {"byte 26 stays unread",
       "first\x1A"
       "after\n",
       "\x1A"
       "after\n"},
      {"a long line", std::string(5000, 'x') + "\nrest\n", "rest\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempPath input("input.txt");
    std::ofstream(input.Path(), std::ios::binary) << c.input;
    // Taken through Launchable first, so that the shell's command line includes the emulator when
    // there is one.
    const TChildSetup demo = program.Launchable(Demo(program));
    TChildSetup setup;
    setup.Program = "/bin/sh";
    // The word "sh" becomes $0, and "$@" expands to the demonstration's command. The shell runs it
    // and then becomes cat; both inherit the same open input file, so cat starts at the offset the
    // demonstration left.
    setup.Args = {"-c", "\"$@\"; exec cat", "sh", demo.Program};
    setup.Args.insert(setup.Args.end(), demo.Args.begin(), demo.Args.end());
    setup.StdinPath = input.Path();
    // RunChild is called directly because /bin/sh belongs to the build machine and must not be
    // started under the emulator.
    const TChildResult result = RunChild(setup);
    EXPECT_EQ(result.Status, 0) << result.Err;
    // Both programs write to the same output, one after the other: the first row gives 164 + 13 =
    // 177 bytes.
    EXPECT_EQ(result.Out, Transcript() + c.rest);
  }
}

}  // namespace

// Each row holds the group, the name, the needs and the function. The array is static, so the
// returned span stays valid after the call.
std::span<const TCase> TranscriptCases() {
  // Made at the first call, so that the cases exist whenever registration runs.
  static const TCase kCases[] = {
      {"Transcript", "OnAPipe", kNothingMore, OnAPipe},
      {"Transcript", "OnARegularFileWhateverTheArguments", kNothingMore,
       OnARegularFileWhateverTheArguments},
      {"Transcript", "OnTheNullDevice", kNothingMore, OnTheNullDevice},
      {"Transcript", "TheLastLineBreakComesAfterTheLineIsRead", kNothingMore,
       TheLastLineBreakComesAfterTheLineIsRead},
      {"Transcript", "OnATerminalEveryByteComesBeforeTheWait", kTerminal,
       OnATerminalEveryByteComesBeforeTheWait},

      {"LineRead", "EndsAtALineBreakOrByte26WithStandardInputStillOpen", kNothingMore,
       EndsAtALineBreakOrByte26WithStandardInputStillOpen},
      {"LineRead", "ACarriageReturnBeforeAnotherByteDoesNotEndTheLine", kNothingMore,
       ACarriageReturnBeforeAnotherByteDoesNotEndTheLine},
      {"LineRead", "EndOfInputWhileWaitingEndsTheRunNormally", kNothingMore,
       EndOfInputWhileWaitingEndsTheRunNormally},
      {"LineRead", "LeavesTheRestOfTheFileToTheNextReader", kNothingMore,
       LeavesTheRestOfTheFileToTheNextReader},
  };
  return kCases;
}

}  // namespace itembuf::test_kit
