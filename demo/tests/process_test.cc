// SPDX-License-Identifier: MIT
// The programs run as a user runs them, from the build machine, whatever platform they were
// built for: the transcript on pipes, files and terminals, the line read of the last step, the
// failures they report and where, and the environments a parent process can hand them. One
// table of cases; the program under test is its parameter, and a case runs wherever the
// program under test has what it needs (program_under_test.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "demo/tests/program_under_test.h"
#include "testing/files.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf::test_kit {
namespace {

using namespace std::chrono_literals;

// A case: what it needs beyond a program started with pipes and files, what it checks, and on
// each platform, where the platforms differ, the message of the report it expects (a regular
// expression, with its full stop).
struct TCase {
  const char* Suite;
  const char* Name;
  unsigned Needs;
  void (*Check)(const TProgramUnderTest&, std::string_view expected);
  std::string_view OnLinux = {};
  std::string_view OnWindows = {};
};

// ---- What the cases share ----

TChildSetup Demo(const TProgramUnderTest& program) {
  TChildSetup setup;
  setup.Program = program.Demo;
  return setup;
}

TChildSetup DemoReadingAPipe(const TProgramUnderTest& program) {
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::Pipe;
  return setup;
}

::testing::AssertionResult IsPrefixOfTranscript(const std::string& out) {
  if (Transcript().compare(0, out.size(), out) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not a prefix of the transcript: " << out;
}

void ExpectCompleteRun(const TChildResult& result) {
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, Transcript());
  EXPECT_EQ(result.Err, "");
}

// The functions the report's address names, innermost first, as addr2line gives them; empty
// when the build machine has no addr2line for the platform's files.
std::string Frames(const TProgramUnderTest& program, const std::string& file,
                   const TChildResult& result) {
  if (program.Addr2line.empty()) return "";
  return SymbolizedFrames(program.Addr2line, file, ReportAddress(result.Err));
}

// The run ended with the demonstration's report of an I/O error with `message`, after
// `before` bytes of the transcript, at an address inside `function` of the demonstration.
void ExpectDemoReport(const TProgramUnderTest& program, const TChildResult& result,
                      std::string_view message, std::size_t before, std::string_view function,
                      const std::string& file) {
  EXPECT_TRUE(
      IsFatalReport(result, "EInOutError", std::string(message), program.Module("itembuf-demo")));
  EXPECT_EQ(result.Out, Transcript().substr(0, before));
  const std::string frames = Frames(program, file, result);
  if (program.Addr2line.empty()) return;
  EXPECT_NE(frames.find(function), std::string::npos) << frames;
  EXPECT_NE(frames.find(".cc:"), std::string::npos) << "no source line: " << frames;
}

// Waits until `path` holds `size` bytes; whether it came to.
bool GrowsTo(const std::string& path, std::size_t size, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) >= size && !error) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// ---- The transcript ----

void OnAPipe(const TProgramUnderTest& program, std::string_view) {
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
  result.Out = ReadFile(out.Path());
  ExpectCompleteRun(result);
}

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
    TChild child(program.Launchable(DemoReadingAPipe(program)));
    ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
              BeforeTheLastLineBreak());
    EXPECT_EQ(child.ReadStdoutUntil(Transcript().size(), 300ms),
              Transcript().substr(0, BeforeTheLastLineBreak()));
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
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(ReadFile(out.Path()), Transcript().substr(0, BeforeTheLastLineBreak()));
    EXPECT_TRUE(child.Running());
    child.WriteStdin("\n");
    TChildResult result = child.Wait();
    result.Out = ReadFile(out.Path());
    ExpectCompleteRun(result);
  }
}

void OnATerminalEveryByteComesBeforeTheWait(const TProgramUnderTest& program, std::string_view) {
  TChildSetup setup = Demo(program);
  setup.Stdin = TChildHandle::Terminal;
  setup.Stdout = TChildHandle::Terminal;
  TChild child(program.Launchable(setup));
  EXPECT_EQ(child.ReadStdoutUntil(Transcript().size(), program.Patience()), Transcript());
  EXPECT_TRUE(child.Running());
  child.WriteStdin("\n");
  ASSERT_TRUE(child.ExitsWithin(program.Patience()));
  ExpectCompleteRun(child.Wait());
}

// ---- The line read ----

void EndsAtALineBreakOrByte26WithStandardInputStillOpen(const TProgramUnderTest& program,
                                                        std::string_view) {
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
  for (const std::string input : {"\rx", "text", "\r"}) {
    SCOPED_TRACE(::testing::PrintToString(input));
    TChild child(program.Launchable(DemoReadingAPipe(program)));
    child.WriteStdin(input);
    ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
              BeforeTheLastLineBreak());
    EXPECT_FALSE(child.ExitsWithin(300ms)) << "the line ended early";
    child.WriteStdin("\n");
    EXPECT_TRUE(child.ExitsWithin(program.Patience()));
    ExpectCompleteRun(child.Wait());
  }
}

void EndOfInputWhileWaitingEndsTheRunNormally(const TProgramUnderTest& program, std::string_view) {
  TChild child(program.Launchable(DemoReadingAPipe(program)));
  child.WriteStdin("unfinished");
  ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
            BeforeTheLastLineBreak());
  EXPECT_TRUE(child.Running());
  child.CloseStdin();
  ExpectCompleteRun(child.Wait());
}

// Read from a regular file, the line leaves the file's offset just after its end, so that the
// next reader of the same open file gets the rest. A pipe keeps its read-ahead.
void LeavesTheRestOfTheFileToTheNextReader(const TProgramUnderTest& program, std::string_view) {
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
    const TChildSetup demo = program.Launchable(Demo(program));
    TChildSetup setup;
    setup.Program = "/bin/sh";
    setup.Args = {"-c", "\"$@\"; exec cat", "sh", demo.Program};
    setup.Args.insert(setup.Args.end(), demo.Args.begin(), demo.Args.end());
    setup.StdinPath = input.Path();
    const TChildResult result = RunChild(setup);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, Transcript() + c.rest);
  }
}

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
  ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
            BeforeTheLastLineBreak());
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
// library and its C++ runtime make larger, and not for the run's heap.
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
  ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
            BeforeTheLastLineBreak());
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
  ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
            BeforeTheLastLineBreak());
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

// ---- How a report names the program ----

// A folder `depth` levels deep under `parent`, each level named by 200 bytes: its path is
// longer than the kernel can give back as a link. Removed with the object.
class TDeepFolder {
 public:
  TDeepFolder(const std::string& parent, int depth) {
    FFds.push_back(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < depth && FFds.back() >= 0; ++level) {
      ::mkdirat(FFds.back(), kName.c_str(), 0700);
      FFds.push_back(::openat(FFds.back(), kName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
  }
  ~TDeepFolder() {
    ::unlinkat(Fd(), "itembuf-demo", 0);
    for (std::size_t level = FFds.size() - 1; level > 0; --level) {
      ::close(FFds[level]);
      ::unlinkat(FFds[level - 1], kName.c_str(), AT_REMOVEDIR);
    }
    ::close(FFds[0]);
  }
  TDeepFolder(const TDeepFolder&) = delete;
  TDeepFolder& operator=(const TDeepFolder&) = delete;
  int Fd() const { return FFds.back(); }

 private:
  inline static const std::string kName = std::string(200, 'd');
  std::vector<int> FFds;
};

// Copies the demonstration into the folder open as `folder`, as itembuf-demo.
void CopyDemoInto(const TProgramUnderTest& program, int folder) {
  const int source = ::open(program.Demo.c_str(), O_RDONLY | O_CLOEXEC);
  const int target = ::openat(folder, "itembuf-demo", O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
  ASSERT_GE(source, 0);
  ASSERT_GE(target, 0);
  char chunk[65536];
  for (ssize_t got; (got = ::read(source, chunk, sizeof chunk)) > 0;) {
    ASSERT_EQ(::write(target, chunk, static_cast<std::size_t>(got)), got);
  }
  ::close(source);
  ::close(target);
}

// With /proc/self/exe unreadable (here, a path longer than 4096 bytes), the report names the
// program as execve was given it, never by the argv[0] its parent chose.
void IsNeverTheParentsArgvZero(const TProgramUnderTest& program, std::string_view) {
  TTempPath top("deep");
  ASSERT_EQ(::mkdir(top.Path().c_str(), 0700), 0);
  {
    TDeepFolder deep(top.Path(), 22);
    ASSERT_GE(deep.Fd(), 0);
    CopyDemoInto(program, deep.Fd());
    for (const char* argv0 : {"fake\r\nInjected: line", "x/"}) {
      SCOPED_TRACE(argv0);
      TChildSetup setup = Demo(program);
      setup.Program = "./itembuf-demo";
      setup.Argv0 = argv0;
      setup.WorkingDirectoryFd = deep.Fd();
      setup.Stdout = TChildHandle::Closed;
      EXPECT_TRUE(IsFatalReport(program.Run(setup), "EInOutError", "I/O error 105\\."));
    }
  }
  ::rmdir(top.Path().c_str());
}

// Started through a link of another name, the program is named by its running file, whose
// whole path (here nearly 4 KB) the report finds room for.
void IsTheRunningFilesWhateverItsPathsLength(const TProgramUnderTest& program, std::string_view) {
  constexpr int kLevels = 19;  // 19 levels of 201 bytes: a path of about 3.9 KB
  TTempPath top("deep");
  ASSERT_EQ(::mkdir(top.Path().c_str(), 0700), 0);
  const std::string alias = top.Path() + "/alias";
  {
    TDeepFolder deep(top.Path(), kLevels);
    ASSERT_GE(deep.Fd(), 0);
    CopyDemoInto(program, deep.Fd());
    std::string path = top.Path();
    for (int level = 0; level < kLevels; ++level) path += "/" + std::string(200, 'd');
    path += "/itembuf-demo";
    ASSERT_LT(path.size(), 4096u);
    ASSERT_EQ(::symlink(path.c_str(), alias.c_str()), 0);
    TChildSetup setup = Demo(program);
    setup.Program = alias;
    setup.Stdout = TChildHandle::Closed;
    EXPECT_TRUE(IsFatalReport(program.Run(setup), "EInOutError", "I/O error 105\\."));
    ::unlink(alias.c_str());
  }
  ::rmdir(top.Path().c_str());
}

// The demonstration copied to `path`, run as a user would, with standard output closed so that
// its first print fails.
TChildResult RunFailingCopy(const TProgramUnderTest& program, const std::string& path) {
  std::filesystem::copy_file(program.Demo, path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  TChildSetup setup = Demo(program);
  setup.Program = path;
  setup.Stdout = TChildHandle::Closed;
  return program.Run(setup);
}

void IsTheFilesNameWithControlBytesAsQuestionMarks(const TProgramUnderTest& program,
                                                   std::string_view) {
  TTempPath copy("a\r\nb\x7F c");
  EXPECT_TRUE(IsFatalReport(RunFailingCopy(program, copy.Path()), "EInOutError", "I/O error 105\\.",
                            "a\\?\\?b\\? c"));
}

void KeepsADeletedMarkThatIsPartOfItsName(const TProgramUnderTest& program, std::string_view) {
  TTempPath copy("itembuf-demo (deleted)");
  EXPECT_TRUE(IsFatalReport(RunFailingCopy(program, copy.Path()), "EInOutError", "I/O error 105\\.",
                            "itembuf-demo \\(deleted\\)"));
}

// Deleted while it runs, the program is named by its own name, also when an unrelated file
// that bears the kernel's mark stands beside it.
void IsItsOwnAfterTheFileIsDeleted(const TProgramUnderTest& program, std::string_view) {
  TTempPath copy("itembuf-demo");
  std::filesystem::copy_file(program.Demo, copy.Path());
  std::filesystem::permissions(copy.Path(), std::filesystem::perms::owner_all);
  const std::string decoy = copy.Path() + " (deleted)";
  TChildSetup setup = DemoReadingAPipe(program);
  setup.Program = copy.Path();
  TChild child(program.Launchable(setup));
  ASSERT_EQ(child.ReadStdoutUntil(BeforeTheLastLineBreak(), program.Patience()).size(),
            BeforeTheLastLineBreak());
  ASSERT_EQ(::unlink(copy.Path().c_str()), 0);
  std::filesystem::copy_file(program.Demo, decoy);
  child.CloseStdout();     // the last line break, written at the end, meets no reader
  child.WriteStdin("\n");  // ends the wait
  const TChildResult result = child.Wait();
  std::filesystem::remove(decoy);
  EXPECT_TRUE(IsFatalReport(result, "EInOutError", "I/O error 32\\."));
}

// Started through the dynamic loader (ld.so PROGRAM, as relocatable bundles and noexec mounts
// start programs), the program is still named by its own file, the one that holds the address.
void IsTheProgramsWhenStartedThroughTheDynamicLoader(const TProgramUnderTest& program,
                                                     std::string_view) {
  const char* const loader = "/lib64/ld-linux-x86-64.so.2";
  if (::access(loader, X_OK) != 0) GTEST_SKIP() << "no " << loader;
  TChildSetup setup;
  setup.Program = loader;
  setup.Args = {program.RaiseFailure, "io"};
  const TChildResult result = program.Run(setup);
  EXPECT_EQ(result.Out, "pending");
  EXPECT_TRUE(IsFatalReport(result, "EInOutError", "File access denied\\.",
                            program.Module("itembuf_raise_failure")));
  if (program.Addr2line.empty()) return;
  const std::string source = Frames(program, program.RaiseFailure, result);
  EXPECT_NE(source.find("raise_failure.cc"), std::string::npos) << "addr2line: " << source;
}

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

// Standard output fails at the fatal path's own write-out of "pending".
void RaisedWithStdout(const TProgramUnderTest& program, TChildHandle out, const char* path,
                      const char* kind, std::string_view message) {
  TChildSetup setup = Raising(program, kind);
  setup.Stdout = out;
  setup.StdoutPath = path;
  ExpectRaised(program, program.Run(setup), "EInOutError", message);
}

void RaisedWithStdoutClosed(const TProgramUnderTest& program, std::string_view expected) {
  RaisedWithStdout(program, TChildHandle::Closed, "", "line", expected);
}

void RaisedWithStdoutFull(const TProgramUnderTest& program, std::string_view expected) {
  RaisedWithStdout(program, TChildHandle::Path, "/dev/full", "line", expected);
}

// The fatal path's own write-out fails, and its failure replaces the first one.
void RaisedWithStdoutFullTheWriteOutsFailureReplacesTheFirst(const TProgramUnderTest& program,
                                                             std::string_view expected) {
  RaisedWithStdout(program, TChildHandle::Path, "/dev/full", "abstract", expected);
}

void RaisedWithStdoutWithoutReader(const TProgramUnderTest& program, std::string_view expected) {
  RaisedWithStdout(program, TChildHandle::BrokenPipe, "", "line", expected);
}

// ---- The table ----
// Where a code differs by platform, the two columns give it: Windows codes are GetLastError
// values, and wine gives some codes of its own where Windows gives another (both taken).

const TCase kCases[] = {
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

    {"Failure", "StdoutClosed", kNothingMore, StdoutClosed, "I/O error 105\\.", "I/O error 105\\."},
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
    {"Failure", "TheLastWriteAtTheEndIsCheckedToo", kNothingMore, TheLastWriteAtTheEndIsCheckedToo,
     "I/O error 32\\.", "I/O error 23[23]\\."},
    {"Failure", "StderrWithoutReaderStillEndsWithStatusOne", kNothingMore,
     StderrWithoutReaderStillEndsWithStatusOne},
    {"Failure", "EveryFailedAllocationIsReportedAsOutOfMemory", kNothingMore,
     EveryFailedAllocationIsReportedAsOutOfMemory},
    {"Failure", "FileSizeLimitIsAnIOErrorAndTheFileHoldsTheBytesBeforeIt", kResourceLimits,
     FileSizeLimitIsAnIOErrorAndTheFileHoldsTheBytesBeforeIt, "I/O error 27\\."},

    // The sanitizers bring their own allocator and reserve their shadow memory at start, so
    // neither an interposed heap nor a data limit nor a small stack can be tried under them.
    {"Resources", "AHeapExhaustedFromTheStart", kPreload | kOwnHeap, AHeapExhaustedFromTheStart},
    {"Resources", "AHeapExhaustedByADataLimit", kResourceLimits | kOwnHeap,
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

    // The sanitizers' runtime warns on standard error when /proc/self/exe cannot be read.
    {"ProgramName", "IsNeverTheParentsArgvZero", kPosixFiles | kOwnHeap, IsNeverTheParentsArgvZero},
    {"ProgramName", "IsTheRunningFilesWhateverItsPathsLength", kPosixFiles,
     IsTheRunningFilesWhateverItsPathsLength},
    {"ProgramName", "IsTheFilesNameWithControlBytesAsQuestionMarks", kPosixFiles,
     IsTheFilesNameWithControlBytesAsQuestionMarks},
    {"ProgramName", "KeepsADeletedMarkThatIsPartOfItsName", kPosixFiles,
     KeepsADeletedMarkThatIsPartOfItsName},
    {"ProgramName", "IsItsOwnAfterTheFileIsDeleted", kPosixFiles, IsItsOwnAfterTheFileIsDeleted},
    {"ProgramName", "IsTheProgramsWhenStartedThroughTheDynamicLoader",
     kLoaderStart | kRaisingProgram, IsTheProgramsWhenStartedThroughTheDynamicLoader},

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
    {"FatalPath", "StdoutClosed", kRaisingProgram, RaisedWithStdoutClosed, "I/O error 105\\.",
     "I/O error 105\\."},
    {"FatalPath", "StdoutFull", kRaisingProgram, RaisedWithStdoutFull, "I/O error 28\\.",
     "I/O error 112\\."},
    {"FatalPath", "StdoutFullTheWriteOutsFailureReplacesTheFirst", kRaisingProgram,
     RaisedWithStdoutFullTheWriteOutsFailureReplacesTheFirst, "I/O error 28\\.",
     "I/O error 112\\."},
    {"FatalPath", "StdoutWithoutReader", kRaisingProgram, RaisedWithStdoutWithoutReader,
     "I/O error 32\\.", "I/O error 23[23]\\."},
    {"FatalPath", "AnotherThreadsProgramReturningKeepsWhatThisOneNeeds", kRaisingProgram,
     AnotherThreadsProgramReturningKeepsWhatThisOneNeeds, "I/O error 32\\.", "I/O error 23[23]\\."},
    {"FatalPath", "TwoThreadsFailingAtOnceReportOnce", kRaisingProgram,
     TwoThreadsFailingAtOnceReportOnce},
    {"FatalPath", "NothingOfTheProgramRunsAfterTheReport", kRaisingProgram,
     NothingOfTheProgramRunsAfterTheReport},
    {"FatalPath", "AThreadThatCannotWaitDoesNotSpin", kCallFilter | kProcessUsage | kRaisingProgram,
     AThreadThatCannotWaitDoesNotSpin},
    {"FatalPath", "TheFailingThreadsOwnChannelsAreWrittenOut", kRaisingProgram,
     TheFailingThreadsOwnChannelsAreWrittenOut},
    {"AtExit", "ExitHandlersAndStaticDestructorsStillPrint", kRaisingProgram,
     ExitHandlersAndStaticDestructorsStillPrint},
};

class TProcessCase : public ::testing::Test {
 public:
  explicit TProcessCase(const TCase& c) : FCase(c) {}
  void TestBody() override {
    const TProgramUnderTest& program = ProgramUnderTest();
    if (const std::string lacking = program.Lacking(FCase.Needs); !lacking.empty()) {
      GTEST_SKIP() << "this build's program under test lacks " << lacking;
    }
    FCase.Check(program, program.Platform == TPlatform::Windows ? FCase.OnWindows : FCase.OnLinux);
  }

 private:
  const TCase& FCase;
};

// Every case, registered before main runs; one whose needs the program under test lacks is
// skipped, and says what it lacks.
const bool kRegistered = [] {
  for (const TCase& c : kCases) {
    ::testing::RegisterTest(c.Suite, c.Name, nullptr, nullptr, __FILE__, __LINE__,
                            [&c]() -> ::testing::Test* { return new TProcessCase(c); });
  }
  return true;
}();

}  // namespace
}  // namespace itembuf::test_kit
