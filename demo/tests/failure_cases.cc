// SPDX-License-Identifier: MIT
// The failures the demonstration reports, and the environments a parent can hand it: an
// exhausted heap, a small stack, huge input, descriptors in non-blocking mode.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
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

// ---- The failures the demonstration reports ----

// No standard output: the first write, the "(" of the first print, fails its check.
void StdoutClosed(const TProgramUnderTest& program, std::string_view expected) {
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::Closed;
  const TChildResult result = program.Run(setup);
  ExpectDemoReport(program, result, expected, 0, "TBuffer::PrintOpening", program.LibraryCode());
  if (program.Platform != TPlatform::Linux || program.Addr2line.empty()) return;
  const std::string statement =
      NamedStatement(program.Addr2line, program.LibraryCode(), ReportAddress(result.Err));
  EXPECT_NE(statement.find("WriteStr(\"(\")"), std::string::npos) << statement;
  EXPECT_NE(statement.find("CheckIO()"), std::string::npos) << statement;
}

void StdoutAnInvalidHandle(const TProgramUnderTest& program, std::string_view expected) {
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::Invalid;
  ExpectDemoReport(program, program.Run(setup), expected, 0, "TBuffer::PrintOpening",
                   program.LibraryCode());
}

// A device that is always full is a character device: the first line end flushes and fails.
void StdoutFull(const TProgramUnderTest& program, std::string_view expected) {
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::Path;
  setup.StdoutPath = "/dev/full";
  ExpectDemoReport(program, program.Run(setup), expected, 0, "TBuffer::PrintOpening",
                   program.LibraryCode());
}

// On a pipe the first write-out is the first item's flush.
void StdoutWithoutReader(const TProgramUnderTest& program, std::string_view expected) {
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::BrokenPipe;
  ExpectDemoReport(program, program.Run(setup), expected, 0, "TItemChar::Print",
                   program.LibraryCode());
}

// The read after the whole transcript fails its check.
void ExpectReadFailure(const TProgramUnderTest& program, const TChildResult& result,
                       std::string_view message) {
  ExpectDemoReport(program, result, message, Transcript().size(), "WaitForLine", program.Demo);
}

void StdinAFolder(const TProgramUnderTest& program, std::string_view expected) {
  TChildSetup setup = Demo(program);
  setup.StdinPath = "/";
  const TChildResult result = program.Run(setup);
  ExpectReadFailure(program, result, expected);
  if (program.Addr2line.empty()) return;
  const std::string statement =
      NamedStatement(program.Addr2line, program.Demo, ReportAddress(result.Err));
  EXPECT_NE(statement.find("ReadLn()"), std::string::npos) << statement;
  EXPECT_NE(statement.find("CheckIO()"), std::string::npos) << statement;
}

void StdinOpenOnlyForWriting(const TProgramUnderTest& program, std::string_view expected) {
  TTempPath input("input.txt");
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::PathForWriting;
  setup.StdinPath = input.Path();
  ExpectReadFailure(program, program.Run(setup), expected);
}

void StdinClosed(const TProgramUnderTest& program, std::string_view expected) {
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::Closed;
  ExpectReadFailure(program, program.Run(setup), expected);
}

void TheLastWriteAtTheEndIsCheckedToo(const TProgramUnderTest& program, std::string_view expected) {
  TChild child(program.Launchable(DemoReadingAPipe(program)));
  ASSERT_TRUE(WaitsForTheLine(child, program));
  child.CloseStdout();  // the final line break now meets no reader
  child.WriteStdin("\n");
  EXPECT_TRUE(IsFatalReport(child.Wait(), "EInOutError", std::string(expected),
                            program.Module("itembuf-demo")));
}

// A report is due (the read fails), and standard error has no reader: the status still says.
void StderrWithoutReaderStillEndsWithStatusOne(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::Closed;
  setup.Stderr = TChildHandle::BrokenPipe;
  const TChildResult result = program.Run(setup);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out, Transcript());
}

// Each allocation of the script made to fail in turn: each is an out-of-memory report after
// the transcript so far, until a run needs no more allocations than succeeded.
void EveryFailedAllocationIsReportedAsOutOfMemory(const TProgramUnderTest& program,
                                                  std::string_view) {
  int swept = 0;
  for (int k = 1; k < 1000; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k));
    TChildSetup setup;
    setup.Program = program.FaultyDemo;
    setup.Env = {"ITEMBUF_FAIL_ALLOCATION=" + std::to_string(k)};
    const TChildResult result = program.Run(setup);
    ASSERT_EQ(result.Signal, 0);
    if (result.Status == 0) {
      ExpectCompleteRun(result);
      break;
    }
    ++swept;
    // In the sanitizer build a leak adds its own report to stderr, which must hold this alone.
    ASSERT_TRUE(IsFatalReport(result, "EOutOfMemory", "Out of memory\\.",
                              program.Module("itembuf-demo-faulty")));
    EXPECT_TRUE(IsPrefixOfTranscript(result.Out));
  }
  std::cout << "swept " << swept << " allocation failure points\n";
  EXPECT_GT(swept, 0);
}

void FileSizeLimitIsAnIOErrorAndTheFileHoldsTheBytesBeforeIt(const TProgramUnderTest& program,
                                                             std::string_view expected) {
  TTempPath out("out.txt");
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::Path;
  setup.StdoutPath = out.Path();
  setup.Limits = {{RLIMIT_FSIZE, 100}};
  EXPECT_TRUE(IsFatalReport(program.Run(setup), "EInOutError", std::string(expected)));
  EXPECT_EQ(ReadFile(out.Path()), Transcript().substr(0, 100));
}

// ---- An exhausted heap, a small stack, huge input ----

void AHeapExhaustedFromTheStart(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Demo(program);
  // LD_PRELOAD splits its list at spaces: the library is named through a link in a folder of
  // the test's own, whatever the build folder's path holds.
  TTempPath preload("no_heap.so");
  std::filesystem::create_symlink(program.NoHeap, preload.Path());
  setup.Env = {"LD_PRELOAD=" + preload.Path()};
  const TChildResult result = program.Run(setup);
  EXPECT_TRUE(IsFatalReport(result, "EOutOfMemory", "Out of memory\\."));
  EXPECT_TRUE(IsPrefixOfTranscript(result.Out));
}

// The limit leaves room for what the loader maps and writes at the start, which the shared
// library and its C++ runtime make larger, and not for the run's heap. A statically linked C
// library allocates at its own start, which takes the heap's first block for the whole run.
void AHeapExhaustedByADataLimit(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Demo(program);
  setup.Limits = {{RLIMIT_DATA, program.Library.empty() ? 204800 : 256000}};
  const TChildResult result = program.Run(setup);
  EXPECT_TRUE(IsFatalReport(result, "EOutOfMemory", "Out of memory\\."));
  EXPECT_TRUE(IsPrefixOfTranscript(result.Out));
}

void ALineOfHundredsOfMegabytesIsReadInSmallFixedMemory(const TProgramUnderTest& program,
                                                        std::string_view) {
  TChild child(program.Launchable(DemoReadingAPipe(program)));
  ASSERT_TRUE(WaitsForTheLine(child, program));
  constexpr std::size_t kTotal = std::size_t{256} << 20;
  const std::string chunk(std::size_t{1} << 20, 'x');
  for (std::size_t sent = 0; sent < kTotal; sent += chunk.size()) child.WriteStdin(chunk);
  EXPECT_TRUE(child.Running()) << "the line ended before its line feed";
  const TChildResult result = child.Wait();  // end of input ends the line
  EXPECT_EQ(result.Status, 0);
  EXPECT_EQ(result.Out, Transcript());
  std::cout << "peak resident memory after 256 MiB of input: " << result.MaxRssKiB << " KiB\n";
  EXPECT_LT(result.MaxRssKiB, 16 * 1024);
}

// The demonstration in a stack of `limit` bytes, with an environment of `pad` bytes taking its
// share of it, and ASLR off, so that the same setup finds the same room.
TChildSetup InStack(const TProgramUnderTest& program, rlim_t limit, std::size_t pad) {
  TChildSetup setup = Demo(program);
  setup.Limits = {{RLIMIT_STACK, limit}};
  setup.Env = {"PAD=" + std::string(pad, 'x')};
  setup.OnlyEnv = true;
  setup.NoAddressRandomization = true;
  return setup;
}

// The largest pad in [low, high) for which `fits` holds, given that it holds for `low`.
std::size_t LargestFitting(std::size_t low, std::size_t high,
                           const std::function<bool(std::size_t)>& fits) {
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  return low;
}

// The failure path needs at most this much stack beyond what the normal run needs at most.
constexpr std::size_t kFailureStackMargin = 256;

// Found as the allocation sweep finds its points: the smallest stack limit, in pages, in which
// the normal run completes, then the most environment with which it still does. In exactly
// that stack, with the margin added, every failure ends with its report and no signal.
void AFailingRunNeedsNoMoreStackThanTheNormalRunPlusAMargin(const TProgramUnderTest& program,
                                                            std::string_view) {
  const auto completes = [&](const TChildSetup& setup) {
    const TChildResult result = program.Run(setup);
    return result.Status == 0 && result.Out == Transcript();
  };
  constexpr rlim_t kPage = 4096;
  rlim_t limit = kPage;
  while (limit <= 64 * kPage && !completes(InStack(program, limit, 0))) limit += kPage;
  ASSERT_LE(limit, 64 * kPage) << "the normal run did not complete in 256 KiB of stack";
  const std::size_t pad = LargestFitting(
      0, kPage, [&](std::size_t each) { return completes(InStack(program, limit, each)); });
  ASSERT_FALSE(completes(InStack(program, limit, pad + 16))) << "the search found no edge";
  std::cout << "the normal run completes in " << limit / 1024 << " KiB of stack with " << pad
            << " bytes of environment\n";

  const struct {
    const char* name;
    void (*adjust)(TChildSetup&);
    const char* message;
  } failures[] = {
      {"closed stdout", [](TChildSetup& setup) { setup.Stdout = TChildHandle::Closed; },
       "I/O error 105\\."},
      {"full stdout",
       [](TChildSetup& setup) {
         setup.Stdout = TChildHandle::Path;
         setup.StdoutPath = "/dev/full";
       },
       "I/O error 28\\."},
      {"unreadable stdin", [](TChildSetup& setup) { setup.StdinPath = "/"; }, "I/O error 21\\."},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    auto reports = [&](std::size_t each) {
      TChildSetup setup = InStack(program, limit, each);
      failure.adjust(setup);
      return IsFatalReport(program.Run(setup), "EInOutError", failure.message);
    };
    EXPECT_TRUE(reports(pad - kFailureStackMargin));
    std::cout << failure.name << ": reported with up to "
              << LargestFitting(0, kPage + pad,
                                [&](std::size_t each) { return bool(reports(each)); })
              << " bytes of environment\n";
  }
}

// ---- Descriptors in non-blocking mode ----

// A poll that fails while the line read waits is an I/O failure with poll's code, not a spin:
// with RLIMIT_NOFILE lowered to 0 after the start, poll(2) gives EINVAL.
void AFailedWaitIsAnIOErrorNotASpin(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = DemoReadingAPipe(program);
  setup.NonBlocking[0] = true;
  TChild child(program.Launchable(setup));
  ASSERT_TRUE(WaitsForTheLine(child, program));
  const struct rlimit none { 0, 0 };
  ASSERT_EQ(::prlimit(child.Pid(), RLIMIT_NOFILE, &none, nullptr), 0);
  child.WriteStdin("x");  // read, and the next read waits again: in a poll that fails
  EXPECT_TRUE(child.ExitsWithin(program.Patience())) << "the line read did not end";
  EXPECT_TRUE(IsFatalReport(child.Wait(), "EInOutError", "I/O error 22\\."));
}

void AFullStdoutIsWaitedForAndGetsTheWholeTranscript(const TProgramUnderTest& program,
                                                     std::string_view) {
  TChildSetup setup = Demo(program);
  setup.FillStdout = true;
  setup.NonBlocking[1] = true;
  TChild child(program.Launchable(setup));
  std::this_thread::sleep_for(200ms);  // the child meets the full pipe
  const TChildResult result = child.Wait();
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, std::string(child.StdoutFill(), 'f') + Transcript());
}

void AnEmptyStdinIsWaitedFor(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = DemoReadingAPipe(program);
  setup.NonBlocking[0] = true;
  TChild child(program.Launchable(setup));
  EXPECT_FALSE(child.ExitsWithin(300ms)) << "the line read did not wait";
  child.WriteStdin("\n");
  EXPECT_TRUE(child.ExitsWithin(program.Patience()));
  ExpectCompleteRun(child.Wait());
}

void AFullStderrIsWaitedForAndGetsTheWholeReport(const TProgramUnderTest& program,
                                                 std::string_view) {
  TChildSetup setup = Demo(program);
  setup.Stdout = TChildHandle::Closed;
  setup.FillStderr = true;
  setup.NonBlocking[2] = true;
  TChild child(program.Launchable(setup));
  std::this_thread::sleep_for(200ms);
  TChildResult result = child.Wait();
  ASSERT_GE(result.Err.size(), child.StderrFill());
  EXPECT_EQ(result.Err.substr(0, child.StderrFill()), std::string(child.StderrFill(), 'f'));
  result.Err.erase(0, child.StderrFill());
  EXPECT_TRUE(IsFatalReport(result, "EInOutError", "I/O error 105\\."));
}

}  // namespace

std::span<const TCase> FailureCases() {
  // Made at the first call, so that the cases exist whenever registration runs. Where a code
  // differs by platform, the two columns give it: Windows codes are GetLastError values, and
  // wine gives some codes of its own where Windows gives another (both taken).
  static const TCase kCases[] = {
      {"Failure", "StdoutClosed", kNothingMore, StdoutClosed, "I/O error 105\\.",
       "I/O error 105\\."},
      {"Failure", "StdoutAnInvalidHandle", kInvalidHandle, StdoutAnInvalidHandle, "",
       "I/O error 105\\."},
      {"Failure", "StdoutFull", kNothingMore, StdoutFull, "I/O error 28\\.", "I/O error 112\\."},
      // ERROR_NO_DATA (232) on Windows, ERROR_PIPE_NOT_CONNECTED (233) under wine.
      {"Failure", "StdoutWithoutReader", kNothingMore, StdoutWithoutReader, "I/O error 32\\.",
       "I/O error 23[23]\\."},
      {"Failure", "StdinAFolder", kPosixFiles, StdinAFolder, "I/O error 21\\."},
      // Linux sees the direction at the start; Windows does not, and its read fails with
      // ERROR_ACCESS_DENIED (5), under wine with ERROR_INVALID_HANDLE (6).
      {"Failure", "StdinOpenOnlyForWriting", kNothingMore, StdinOpenOnlyForWriting,
       "I/O error 104\\.", "(I/O error 6|File access denied)\\."},
      {"Failure", "StdinClosed", kNothingMore, StdinClosed, "I/O error 104\\.", "I/O error 104\\."},
      {"Failure", "TheLastWriteAtTheEndIsCheckedToo", kNothingMore,
       TheLastWriteAtTheEndIsCheckedToo, "I/O error 32\\.", "I/O error 23[23]\\."},
      {"Failure", "StderrWithoutReaderStillEndsWithStatusOne", kNothingMore,
       StderrWithoutReaderStillEndsWithStatusOne},
      {"Failure", "EveryFailedAllocationIsReportedAsOutOfMemory", kNothingMore,
       EveryFailedAllocationIsReportedAsOutOfMemory},
      {"Failure", "FileSizeLimitIsAnIOErrorAndTheFileHoldsTheBytesBeforeIt", kResourceLimits,
       FileSizeLimitIsAnIOErrorAndTheFileHoldsTheBytesBeforeIt, "I/O error 27\\."},

      // The sanitizers bring their own allocator and reserve their shadow memory at start, so
      // neither an interposed heap nor a data limit nor a small stack can be tried under them.
      {"Resources", "AHeapExhaustedFromTheStart", kPreload | kOwnHeap, AHeapExhaustedFromTheStart},
      {"Resources", "AHeapExhaustedByADataLimit", kResourceLimits | kOwnHeap | kDynamicStart,
       AHeapExhaustedByADataLimit},
      {"Resources", "ALineOfHundredsOfMegabytesIsReadInSmallFixedMemory", kProcessUsage | kOwnHeap,
       ALineOfHundredsOfMegabytesIsReadInSmallFixedMemory},
      {"Resources", "AFailingRunNeedsNoMoreStackThanTheNormalRunPlusAMargin",
       kResourceLimits | kOwnHeap, AFailingRunNeedsNoMoreStackThanTheNormalRunPlusAMargin},

      // With RLIMIT_NOFILE at 0 the sanitizers' runtime cannot check memory (it tests
      // readability through a pipe).
      {"NonBlocking", "AFailedWaitIsAnIOErrorNotASpin", kNonBlocking | kResourceLimits | kOwnHeap,
       AFailedWaitIsAnIOErrorNotASpin},
      {"NonBlocking", "AFullStdoutIsWaitedForAndGetsTheWholeTranscript", kNonBlocking,
       AFullStdoutIsWaitedForAndGetsTheWholeTranscript},
      {"NonBlocking", "AnEmptyStdinIsWaitedFor", kNonBlocking, AnEmptyStdinIsWaitedFor},
      {"NonBlocking", "AFullStderrIsWaitedForAndGetsTheWholeReport", kNonBlocking,
       AFullStderrIsWaitedForAndGetsTheWholeReport},
  };
  return kCases;
}

}  // namespace itembuf::test_kit
