// SPDX-License-Identifier: MIT
// The fatal path of any program under RunProgram, by a small program that raises each failure
// kind on request, and what runs at exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

// ---- The fatal path of any program under RunProgram ----
// The raising program writes "pending" without ending the line, then raises the failure its
// argument names.

TChildSetup Raising(const TProgramUnderTest& program, const char* kind) {
  TChildSetup setup;
  setup.Program = program.RaiseFailure;
  setup.Args = {kind};
  return setup;
}

void ExpectRaised(const TProgramUnderTest& program, const TChildResult& result, const char* kind,
                  std::string_view message) {
  EXPECT_TRUE(
      IsFatalReport(result, kind, std::string(message), program.Module("itembuf_raise_failure")));
}

// Each kind is reported after the pending output, and the address names the raising line
// (but for the program's own throw, which has no address).
void EachKindIsReportedAfterThePendingOutput(const TProgramUnderTest& program, std::string_view) {
  const struct {
    const char* argument;
    const char* kind;
    const char* message;
    bool addressed;
  } cases[] = {
      {"io", "EInOutError", "File access denied\\.", true},
      {"memory", "EOutOfMemory", "Out of memory\\.", true},
      {"bad_alloc", "EOutOfMemory", "Out of memory\\.", false},
      {"abstract", "EAbstractError", "Abstract Error\\.", true},
      {"thrown", "EAbstractError", "Abstract Error\\.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    const TChildResult result = program.Run(Raising(program, c.argument));
    EXPECT_EQ(result.Out, "pending");
    ExpectRaised(program, result, c.kind, c.message);
    if (!c.addressed || program.Addr2line.empty()) continue;
    const std::string source = Frames(program, program.RaiseFailure, result);
    EXPECT_NE(source.find("raise_failure.cc"), std::string::npos) << "addr2line: " << source;
  }
}

void AnExhaustedHeapIsStillReported(const TProgramUnderTest& program, std::string_view) {
  const TChildResult result = program.Run(Raising(program, "exhaust"));
  EXPECT_EQ(result.Out, "pending");
  ExpectRaised(program, result, "EOutOfMemory", "Out of memory\\.");
  // With no memory left for an exception, an I/O failure is still reported with its own code.
  const TChildResult io = program.Run(Raising(program, "io_exhausted"));
  EXPECT_EQ(io.Out, "pending");
  ExpectRaised(program, io, "EInOutError", "File access denied\\.");
}

void NestedProgramsReportOnceAndRestoreWhatTheyChanged(const TProgramUnderTest& program,
                                                       std::string_view) {
  const TChildResult nested = program.Run(Raising(program, "nested"));
  EXPECT_EQ(nested.Status, 0);
  EXPECT_EQ(nested.Err, "");
  EXPECT_EQ(nested.Out, "pending\r\n inner\r\n outer\r\nrestored\r\n");

  const TChildResult failing = program.Run(Raising(program, "nested_io"));
  EXPECT_EQ(failing.Out, "pending\r\n inner\r\n");
  ExpectRaised(program, failing, "EInOutError", "File access denied\\.");
}

void ACompleteRunWritesNoReport(const TProgramUnderTest& program, std::string_view) {
  const TChildResult result = program.Run(Raising(program, "line"));
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, "pending\r\n");
  EXPECT_EQ(result.Err, "");
}

void PendingOutputReachesARegularFileBeforeTheReport(const TProgramUnderTest& program,
                                                     std::string_view) {
  TTempPath out("out.txt");
  TChildSetup setup = Raising(program, "io");
  setup.Stdout = TChildHandle::Path;
  setup.StdoutPath = out.Path();
  const TChildResult result = program.Run(setup);
  EXPECT_EQ(ReadFile(out.Path()), "pending");
  ExpectRaised(program, result, "EInOutError", "File access denied\\.");
}

// Another thread's program entered first and returned while this one runs: the write to a pipe
// without a reader is still an I/O error, not a death by SIGPIPE.
void AnotherThreadsProgramReturningKeepsWhatThisOneNeeds(const TProgramUnderTest& program,
                                                         std::string_view expected) {
  TChildSetup setup = Raising(program, "after_another_returns");
  setup.Stdout = TChildHandle::BrokenPipe;
  ExpectRaised(program, program.Run(setup), "EInOutError", expected);
}

// The raising program's `kind` run with standard error a full pipe, which the test reads only
// after `hold`: a report is held up meanwhile. The filler bytes are taken off its standard error.
TChildResult RaisedBehindAFullStderr(const TProgramUnderTest& program, const char* kind,
                                     std::chrono::milliseconds hold) {
  TChildSetup setup = Raising(program, kind);
  setup.FillStderr = true;
  TChild child(program.Launchable(setup));
  std::this_thread::sleep_for(hold);
  TChildResult result = child.Wait();
  EXPECT_GE(result.Err.size(), child.StderrFill()) << "the filler bytes did not come back";
  result.Err.erase(0, std::min(result.Err.size(), child.StderrFill()));
  return result;
}

// Two threads fail at once: one of them reports, once, and the process ends with status 1.
// Standard error is a full pipe, so that a second report, were one written, would be waiting
// beside the first when the test reads.
void TwoThreadsFailingAtOnceReportOnce(const TProgramUnderTest& program, std::string_view) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const TChildResult result = RaisedBehindAFullStderr(program, "two_at_once", 200ms);
    EXPECT_EQ(result.Out, "pending");
    ExpectRaised(program, result, "EInOutError", "File access denied\\.");
  }
}

// The report is the last thing the program does: an exit handler does not run after it.
void NothingOfTheProgramRunsAfterTheReport(const TProgramUnderTest& program, std::string_view) {
  const TChildResult result = program.Run(Raising(program, "exit_handler"));
  EXPECT_EQ(result.Out, "pending");
  ExpectRaised(program, result, "EInOutError", "File access denied\\.");
}

// A thread that cannot wait for the reporting one (its pause refused) does not spin: the report
// is held up for a second by a full standard error, and the process uses far less of it.
void AThreadThatCannotWaitDoesNotSpin(const TProgramUnderTest& program, std::string_view) {
  const TChildResult result = RaisedBehindAFullStderr(program, "two_at_once_unable_to_wait", 1s);
  EXPECT_EQ(result.Out, "pending");
  ExpectRaised(program, result, "EInOutError", "File access denied\\.");
  EXPECT_LT(result.Cpu, 500ms) << "the thread that lost the report's claim spun meanwhile";
}

// What the failing thread's open channels hold is written out: after the report, which comes
// right after standard output's text. A channel closed before holds what it held at its close;
// another thread's channel is left alone.
void TheFailingThreadsOwnChannelsAreWrittenOut(const TProgramUnderTest& program, std::string_view) {
  TTempPath folder("own");
  std::filesystem::create_directory(folder.Path());
  const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  TChildSetup setup = Raising(program, "own_channels");
  setup.WorkingDirectoryFd = fd;
  const TChildResult result = program.Run(setup);
  ::close(fd);
  EXPECT_EQ(result.Out, "pending");
  ExpectRaised(program, result, "EInOutError", "File access denied\\.");
  for (const auto& [file, bytes] : {std::pair{"first.txt", "first bytes"},
                                    {"closed.txt", "closed bytes"},
                                    {"last.txt", "last bytes"},
                                    {"other.txt", ""}}) {
    EXPECT_EQ(ReadFile(folder.Path() + "/" + file), bytes) << file;
  }
  std::filesystem::remove_all(folder.Path());
}

// Standard output outlives every exit handler and static destructor: their lines arrive, the
// last ones buffered written out after them.
void ExitHandlersAndStaticDestructorsStillPrint(const TProgramUnderTest& program,
                                                std::string_view) {
  const TChildResult result = program.Run(Raising(program, "exit_writes"));
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Out, "pending\r\nexit handler\r\nstatic destructor\r\n");
  EXPECT_EQ(result.Err, "");
}

// Once a failure has begun its report, the process ends with status 1, though main returns
// while the failing thread waits in a write-out of its own channel to a pipe nobody reads.
void EndsWithStatusOneWhateverAnotherThreadDoes(const TProgramUnderTest& program,
                                                std::string_view) {
  const TChildResult result = program.Run(Raising(program, "worker_fails_main_returns"));
  EXPECT_TRUE(IsFatalReport(result, "EInOutError", "File access denied\\.",
                            program.Module("itembuf_raise_failure")));
}

// A worker fails while main waits for it; its own channel's write-out after the report meets a
// full pipe that nobody reads. The process still ends, with status 1, soon after the report:
// what that reader had not taken is lost.
void EndsSoonAfterTheReportThoughItsChannelIsNeverRead(const TProgramUnderTest& program,
                                                       std::string_view) {
  TChild child(program.Launchable(Raising(program, "worker_fails_main_waits")));
  if (!child.ExitsWithin(program.Patience() + 10s)) {
    ::kill(child.Pid(), SIGKILL);
    ADD_FAILURE() << "still running after the report";
  }
  ExpectRaised(program, child.Wait(), "EInOutError", "File access denied\\.");
}

// Runs `setup` and reads nothing of it for 1.5 s, while its main returns and what it writes
// waits on the full pipes `setup` asks for; the fills are taken off the result.
TChildResult RunReadLater(const TProgramUnderTest& program, const TChildSetup& setup) {
  TChild child(program.Launchable(setup));
  std::this_thread::sleep_for(1500ms);
  TChildResult result = child.Wait();
  result.Out.erase(0, std::min(result.Out.size(), child.StdoutFill()));
  result.Err.erase(0, std::min(result.Err.size(), child.StderrFill()));
  return result;
}

// A worker's report waits on a full standard error while main returns: the process ends with
// status 1, and only once the whole report is written.
void EndsWithTheWholeReportWhenMainReturnsMeanwhile(const TProgramUnderTest& program,
                                                    std::string_view) {
  TChildSetup setup = Raising(program, "report_waits_main_returns");
  setup.FillStderr = true;
  ExpectRaised(program, RunReadLater(program, setup), "EInOutError", "File access denied\\.");
}

// main is past its exit handlers, writing out C stdio to a standard output read only 1.5 s
// later, when a worker fails: the process ends with status 1, not with main's.
void EndsWithStatusOneThoughMainIsWritingOutCStdio(const TProgramUnderTest& program,
                                                   std::string_view) {
  ExpectRaised(program, RunReadLater(program, Raising(program, "stdio_main_returns")),
               "EInOutError", "File access denied\\.");
}

// No exit handler could be registered when the failure comes (the C library's block of them is
// full and the heap exhausted), and main returns while the report waits on a full standard
// output: the report still comes, and the status is 1.
void EndsWithStatusOneThoughNoHandlerCouldBeRegistered(const TProgramUnderTest& program,
                                                       std::string_view) {
  TChildSetup setup = Raising(program, "exhausted_main_returns");
  setup.FillStdout = true;
  const TChildResult result = RunReadLater(program, setup);
  EXPECT_EQ(result.Out, "pending");
  ExpectRaised(program, result, "EInOutError", "File access denied\\.");
}

// Another thread is inside a DLL's attach, which holds the loader's lock for seconds, when a
// failure comes: nothing on the fatal path waits for that lock, so the report comes at once.
void IsReportedAtOnceWhileAnotherThreadHoldsTheLoadersLock(const TProgramUnderTest& program,
                                                           std::string_view) {
  TChild child(program.Launchable(Raising(program, "loader_lock_held")));
  ASSERT_TRUE(child.ReadStdoutUntil(5, program.Patience()).starts_with("held\n"));
  // The attach lets go of the lock 5 s after it has begun.
  EXPECT_TRUE(child.ExitsWithin(3s)) << "waited for the loader's lock";
  ExpectRaised(program, child.Wait(), "EInOutError", "File access denied\\.");
}

// Children forked while another thread reports run as new processes: the report's claim, and
// the exit handler that ends the process with status 1 once the report is written, are the
// parent's. A child that exits ends with its status, one that fails reports on its own; neither
// waits for the parent's report, which a full standard error holds up until they have ended.
void AChildForkedWhileAnotherThreadReportsRunsAsANewProcess(const TProgramUnderTest& program,
                                                            std::string_view) {
  TChildSetup setup = Raising(program, "fork_while_reporting");
  setup.FillStderr = true;
  TChild child(program.Launchable(setup));
  (void)child.ReadStdoutUntil(3, program.Patience() + 25s);  // "0 1", or a child that hung
  TChildResult result = child.Wait();
  EXPECT_EQ(result.Out, "0 1") << "the statuses of the child that exits and the one that fails";
  result.Err.erase(0, std::min(result.Err.size(), child.StderrFill()));
  ExpectRaised(program, result, "EInOutError", "File access denied\\.");
}

// Without RunProgram, what standard output holds when main returns is written out, though an
// earlier statement left an error pending; a failure of that write-out is not reported, and
// the program's status stands.
void TheLastWriteOutClearsAnEarlierError(const TProgramUnderTest& program, std::string_view) {
  const TChildResult result = program.Run(Raising(program, "exit_pending"));
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, "kept");
  EXPECT_EQ(result.Err, "");
}

void AFailedLastWriteOutIsNotReported(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Raising(program, "exit_unchecked");
  setup.Stdout = TChildHandle::Path;
  setup.StdoutPath = "/dev/full";
  const TChildResult result = program.Run(setup);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Err, "");
}

// Standard output fails at the fatal path's own write-out of "pending".
void RaisedWithStdout(const TProgramUnderTest& program, TChildHandle out, const char* path,
                      const char* kind, std::string_view message) {
  TChildSetup setup = Raising(program, kind);
  setup.Stdout = out;
  setup.StdoutPath = path;
  ExpectRaised(program, program.Run(setup), "EInOutError", message);
}

}  // namespace

std::span<const TCase> FatalPathCases() {
  // Made at the first call, so that the cases exist whenever registration runs. Where a code
  // differs by platform, the two columns give it: Windows codes are GetLastError values, and
  // wine gives some codes of its own where Windows gives another (both taken).
  static const TCase kCases[] = {
      {"FatalPath", "EachKindIsReportedAfterThePendingOutput", kRaisingProgram,
       EachKindIsReportedAfterThePendingOutput},
      // The program caps its own address space.
      {"FatalPath", "AnExhaustedHeapIsStillReported", kResourceLimits | kOwnHeap | kRaisingProgram,
       AnExhaustedHeapIsStillReported},
      {"FatalPath", "NestedProgramsReportOnceAndRestoreWhatTheyChanged", kRaisingProgram,
       NestedProgramsReportOnceAndRestoreWhatTheyChanged},
      {"FatalPath", "ACompleteRunWritesNoReport", kRaisingProgram, ACompleteRunWritesNoReport},
      {"FatalPath", "PendingOutputReachesARegularFileBeforeTheReport", kRaisingProgram,
       PendingOutputReachesARegularFileBeforeTheReport},
      {"FatalPath", "StdoutClosed", kRaisingProgram,
       [](const TProgramUnderTest& program, std::string_view expected) {
         RaisedWithStdout(program, TChildHandle::Closed, "", "line", expected);
       },
       "I/O error 105\\.", "I/O error 105\\."},
      {"FatalPath", "StdoutFull", kRaisingProgram,
       [](const TProgramUnderTest& program, std::string_view expected) {
         RaisedWithStdout(program, TChildHandle::Path, "/dev/full", "line", expected);
       },
       "I/O error 28\\.", "I/O error 112\\."},
      // The fatal path's own write-out fails, and its failure replaces the first one.
      {"FatalPath", "StdoutFullTheWriteOutsFailureReplacesTheFirst", kRaisingProgram,
       [](const TProgramUnderTest& program, std::string_view expected) {
         RaisedWithStdout(program, TChildHandle::Path, "/dev/full", "abstract", expected);
       },
       "I/O error 28\\.", "I/O error 112\\."},
      {"FatalPath", "StdoutWithoutReader", kRaisingProgram,
       [](const TProgramUnderTest& program, std::string_view expected) {
         RaisedWithStdout(program, TChildHandle::BrokenPipe, "", "line", expected);
       },
       "I/O error 32\\.", "I/O error 23[23]\\."},
      {"FatalPath", "AnotherThreadsProgramReturningKeepsWhatThisOneNeeds", kRaisingProgram,
       AnotherThreadsProgramReturningKeepsWhatThisOneNeeds, "I/O error 32\\.",
       "I/O error 23[23]\\."},
      {"FatalPath", "TwoThreadsFailingAtOnceReportOnce", kRaisingProgram,
       TwoThreadsFailingAtOnceReportOnce},
      {"FatalPath", "NothingOfTheProgramRunsAfterTheReport", kRaisingProgram,
       NothingOfTheProgramRunsAfterTheReport},
      {"FatalPath", "AThreadThatCannotWaitDoesNotSpin",
       kCallFilter | kProcessUsage | kRaisingProgram, AThreadThatCannotWaitDoesNotSpin},
      {"FatalPath", "TheFailingThreadsOwnChannelsAreWrittenOut", kRaisingProgram,
       TheFailingThreadsOwnChannelsAreWrittenOut},

      {"FatalPath", "EndsWithStatusOneWhateverAnotherThreadDoes", kPosixFiles | kRaisingProgram,
       EndsWithStatusOneWhateverAnotherThreadDoes},
      {"FatalPath", "EndsSoonAfterTheReportThoughItsChannelIsNeverRead",
       kPosixFiles | kRaisingProgram, EndsSoonAfterTheReportThoughItsChannelIsNeverRead},
      {"FatalPath", "EndsWithTheWholeReportWhenMainReturnsMeanwhile", kRaisingProgram,
       EndsWithTheWholeReportWhenMainReturnsMeanwhile},
      {"FatalPath", "EndsWithStatusOneThoughMainIsWritingOutCStdio", kPosixFiles | kRaisingProgram,
       EndsWithStatusOneThoughMainIsWritingOutCStdio},
      {"FatalPath", "IsReportedAtOnceWhileAnotherThreadHoldsTheLoadersLock",
       kLoaderLock | kRaisingProgram, IsReportedAtOnceWhileAnotherThreadHoldsTheLoadersLock},
      {"FatalPath", "EndsWithStatusOneThoughNoHandlerCouldBeRegistered",
       kResourceLimits | kOwnHeap | kPosixFiles | kRaisingProgram,
       EndsWithStatusOneThoughNoHandlerCouldBeRegistered},
      {"FatalPath", "AChildForkedWhileAnotherThreadReportsRunsAsANewProcess",
       kFork | kRaisingProgram, AChildForkedWhileAnotherThreadReportsRunsAsANewProcess},
      {"AtExit", "ExitHandlersAndStaticDestructorsStillPrint", kRaisingProgram,
       ExitHandlersAndStaticDestructorsStillPrint},
      {"AtExit", "TheLastWriteOutClearsAnEarlierError", kRaisingProgram,
       TheLastWriteOutClearsAnEarlierError},
      {"AtExit", "AFailedLastWriteOutIsNotReported", kRaisingProgram,
       AFailedLastWriteOutIsNotReported},
  };
  return kCases;
}

}  // namespace itembuf::test_kit
