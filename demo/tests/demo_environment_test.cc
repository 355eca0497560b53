// SPDX-License-Identifier: MIT
// itembuf-demo in the environments a parent process can hand it: a heap exhausted from the
// start, a file size limit, a standard error without a reader, descriptors in non-blocking
// mode, its own program file deleted. In each it ends with its report and status 1, or runs
// through, and never dies by a signal or spins. Also: each failed check names its own
// statement, as addr2line resolves the report's address.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "demo/tests/demo_runs.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf {
namespace {

using namespace std::chrono_literals;
using namespace test_kit;

constexpr std::size_t kTranscriptSize = 164;

#ifndef ITEMBUF_SANITIZED
void ExpectPrefixOfTranscript(const std::string& out) {
  const std::string transcript = kTranscript;
  EXPECT_EQ(transcript.compare(0, out.size(), out), 0) << "not a prefix: " << out;
}

// The sanitizers bring their own allocator and reserve their shadow memory at start, so
// neither an interposed heap nor a data limit can be tried under them.
TEST(DemoExhaustedHeap, FromTheFirstAllocationOnIsReportedAsOutOfMemory) {
  TChildSetup setup = Demo();
  // LD_PRELOAD splits its list at spaces: the library is named through a link in a folder of
  // the test's own, whatever the build folder's path holds.
  test_kit::TTempPath preload("no_heap.so");
  std::filesystem::create_symlink(NO_HEAP_PATH, preload.Path());
  setup.Env = {"LD_PRELOAD=" + preload.Path()};
  const TChildResult result = RunChild(setup);
  EXPECT_TRUE(IsFatalReport(result, "EOutOfMemory", "Out of memory\\."));
  ExpectPrefixOfTranscript(result.Out);
}

// The demonstration in a stack of `limit` bytes, with an environment of `pad` bytes taking its
// share of it, and ASLR off, so that the same setup finds the same room.
TChildSetup InStack(rlim_t limit, std::size_t pad) {
  TChildSetup setup = Demo();
  setup.Limits = {{RLIMIT_STACK, limit}};
  setup.Env = {"PAD=" + std::string(pad, 'x')};
  setup.OnlyEnv = true;
  setup.NoAddressRandomization = true;
  return setup;
}

bool Completes(const TChildSetup& setup) {
  const TChildResult result = RunChild(setup);
  return result.Status == 0 && result.Out == kTranscript;
}

// The largest pad in [low, high) for which `fits` holds, given that it holds for `low`.
template <class TFits>
std::size_t LargestFitting(std::size_t low, std::size_t high, TFits fits) {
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
TEST(DemoSmallStack, AFailingRunNeedsNoMoreStackThanTheNormalRunPlusAMargin) {
  constexpr rlim_t kPage = 4096;
  rlim_t limit = kPage;
  while (limit <= 64 * kPage && !Completes(InStack(limit, 0))) limit += kPage;
  ASSERT_LE(limit, 64 * kPage) << "the normal run did not complete in 256 KiB of stack";
  const std::size_t pad =
      LargestFitting(0, kPage, [&](std::size_t each) { return Completes(InStack(limit, each)); });
  ASSERT_FALSE(Completes(InStack(limit, pad + 16))) << "the search found no edge";
  std::cout << "the normal run completes in " << limit / 1024 << " KiB of stack with " << pad
            << " bytes of environment\n";

  const struct {
    const char* name;
    void (*adjust)(TChildSetup&);
    const char* message;
  } failures[] = {
      {"closed stdout", [](TChildSetup& setup) { setup.Stdout = THandle::Closed; },
       "I/O error 105\\."},
      {"full stdout",
       [](TChildSetup& setup) {
         setup.Stdout = THandle::Path;
         setup.StdoutPath = "/dev/full";
       },
       "I/O error 28\\."},
      {"unreadable stdin", [](TChildSetup& setup) { setup.StdinPath = "/"; }, "I/O error 21\\."},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.name);
    auto reports = [&](std::size_t each) {
      TChildSetup setup = InStack(limit, each);
      failure.adjust(setup);
      return test_kit::IsFatalReport(RunChild(setup), "EInOutError", failure.message);
    };
    EXPECT_TRUE(reports(pad - kFailureStackMargin));
    std::cout << failure.name << ": reported with up to "
              << LargestFitting(0, kPage + pad,
                                [&](std::size_t each) { return bool(reports(each)); })
              << " bytes of environment\n";
  }
}

TEST(DemoExhaustedHeap, UnderADataLimitIsReportedAsOutOfMemory) {
#ifdef ITEMBUF_SHARED
  GTEST_SKIP() << "with a shared itembuf, the dynamic loader cannot map the C++ runtime in 200 KB";
#endif
  TChildSetup setup = Demo();
  setup.Limits = {{RLIMIT_DATA, 204800}};
  const TChildResult result = RunChild(setup);
  EXPECT_TRUE(IsFatalReport(result, "EOutOfMemory", "Out of memory\\."));
  ExpectPrefixOfTranscript(result.Out);
}

// Under the sanitizers these two cannot be tried: with RLIMIT_NOFILE at 0 their runtime cannot
// check memory (it tests readability through a pipe), and it warns on standard error when
// /proc/self/exe cannot be read.
// A poll that fails while the line read waits is an I/O failure with poll's code, not a spin:
// with RLIMIT_NOFILE lowered to 0 after the start, poll(2) gives EINVAL.
TEST(DemoNonBlocking, AFailedWaitIsAnIOErrorNotASpin) {
  TChildSetup setup = Demo();
  setup.Stdin = THandle::Pipe;
  setup.NonBlocking[0] = true;
  TChild child(setup);
  ASSERT_EQ(child.ReadStdoutUntil(kTranscriptSize - 2, 10s).size(), kTranscriptSize - 2);
  const struct rlimit none { 0, 0 };
  ASSERT_EQ(::prlimit(child.Pid(), RLIMIT_NOFILE, &none, nullptr), 0);
  child.WriteStdin("x");  // read, and the next read waits again: in a poll that fails
  EXPECT_TRUE(child.ExitsWithin(10s)) << "the line read did not end";
  EXPECT_TRUE(IsFatalReport(child.Wait(), "EInOutError", "I/O error 22\\."));
}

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

// With /proc/self/exe unreadable (here, a path longer than 4096 bytes), the report names the
// program as execve was given it, never by the argv[0] its parent chose.
TEST(DemoProgramName, IsNeverTheParentsArgvZero) {
  test_kit::TTempPath top("deep");
  ASSERT_EQ(::mkdir(top.Path().c_str(), 0700), 0);
  {
    TDeepFolder deep(top.Path(), 22);
    ASSERT_GE(deep.Fd(), 0);
    const int source = ::open(DEMO_PATH, O_RDONLY | O_CLOEXEC);
    const int target = ::openat(deep.Fd(), "itembuf-demo", O_WRONLY | O_CREAT | O_CLOEXEC, 0700);
    ASSERT_GE(source, 0);
    ASSERT_GE(target, 0);
    char chunk[65536];
    for (ssize_t got; (got = ::read(source, chunk, sizeof chunk)) > 0;) {
      ASSERT_EQ(::write(target, chunk, static_cast<std::size_t>(got)), got);
    }
    ::close(source);
    ::close(target);
    for (const char* argv0 : {"fake\r\nInjected: line", "x/"}) {
      SCOPED_TRACE(argv0);
      TChildSetup setup = Demo();
      setup.Program = "./itembuf-demo";
      setup.Argv0 = argv0;
      setup.WorkingDirectoryFd = deep.Fd();
      setup.Stdout = THandle::Closed;
      EXPECT_TRUE(IsFatalReport(RunChild(setup), "EInOutError", "I/O error 105\\."));
    }
  }
  ::rmdir(top.Path().c_str());
}
#endif

TEST(DemoFileSizeLimit, IsAnIOErrorAndTheFileHoldsTheBytesBeforeIt) {
  test_kit::TTempPath out("out.txt");
  TChildSetup setup = Demo();
  setup.Stdout = THandle::Path;
  setup.StdoutPath = out.Path();
  setup.Limits = {{RLIMIT_FSIZE, 100}};
  EXPECT_TRUE(IsFatalReport(RunChild(setup), "EInOutError", "I/O error 27\\."));
  EXPECT_EQ(test_kit::ReadFile(out.Path()), kTranscript.substr(0, 100));
}

TEST(DemoBrokenStderr, StillEndsWithStatusOne) {
  TChildSetup setup = Demo();
  setup.Stdin = THandle::Closed;  // the read of the last step fails: a report is due
  setup.Stderr = THandle::BrokenPipe;
  const TChildResult result = RunChild(setup);
  EXPECT_EQ(result.Signal, 0);
  EXPECT_EQ(result.Status, 1);
  EXPECT_EQ(result.Out.size(), kTranscriptSize);
}

TEST(DemoNonBlocking, AFullStdoutIsWaitedForAndGetsTheWholeTranscript) {
  TChildSetup setup = Demo();
  setup.FillStdout = true;
  setup.NonBlocking[1] = true;
  TChild child(setup);
  std::this_thread::sleep_for(200ms);  // the child meets the full pipe
  const TChildResult result = child.Wait();
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out, std::string(child.StdoutFill(), 'f') + kTranscript);
}

TEST(DemoNonBlocking, AnEmptyStdinIsWaitedFor) {
  TChildSetup setup = Demo();
  setup.Stdin = THandle::Pipe;
  setup.NonBlocking[0] = true;
  TChild child(setup);
  EXPECT_FALSE(child.ExitsWithin(300ms)) << "the line read did not wait";
  child.WriteStdin("\n");
  EXPECT_TRUE(child.ExitsWithin(10s));
  const TChildResult result = child.Wait();
  EXPECT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Out.size(), kTranscriptSize);
}

TEST(DemoNonBlocking, AFullStderrIsWaitedForAndGetsTheWholeReport) {
  TChildSetup setup = Demo();
  setup.Stdout = THandle::Closed;
  setup.FillStderr = true;
  setup.NonBlocking[2] = true;
  TChild child(setup);
  std::this_thread::sleep_for(200ms);
  TChildResult result = child.Wait();
  ASSERT_GE(result.Err.size(), child.StderrFill());
  EXPECT_EQ(result.Err.substr(0, child.StderrFill()), std::string(child.StderrFill(), 'f'));
  result.Err.erase(0, child.StderrFill());
  EXPECT_TRUE(IsFatalReport(result, "EInOutError", "I/O error 105\\."));
}

// The demonstration copied to `path`, run as a user would, with standard output closed so that
// its first print fails.
TChildResult RunFailingCopy(const std::string& path) {
  std::filesystem::copy_file(DEMO_PATH, path);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  TChildSetup setup = Demo();
  setup.Program = path;
  setup.Stdout = THandle::Closed;
  return RunChild(setup);
}

TEST(DemoProgramName, IsTheFilesNameWithControlBytesAsQuestionMarks) {
  test_kit::TTempPath copy("a\r\nb\x7F c");
  EXPECT_TRUE(IsFatalReport(RunFailingCopy(copy.Path()), "EInOutError", "I/O error 105\\.",
                            "a\\?\\?b\\? c"));
}

TEST(DemoProgramName, KeepsADeletedMarkThatIsPartOfItsName) {
  test_kit::TTempPath copy("itembuf-demo (deleted)");
  EXPECT_TRUE(IsFatalReport(RunFailingCopy(copy.Path()), "EInOutError", "I/O error 105\\.",
                            "itembuf-demo \\(deleted\\)"));
}

// Deleted while it runs, the program is named by its own name, also when an unrelated file
// that bears the kernel's mark stands beside it.
TEST(DemoProgramName, IsItsOwnAfterTheFileIsDeleted) {
  test_kit::TTempPath copy("itembuf-demo");
  test_kit::TTempPath decoyDir("decoy");
  std::filesystem::copy_file(DEMO_PATH, copy.Path());
  std::filesystem::permissions(copy.Path(), std::filesystem::perms::owner_all);
  const std::string decoy = copy.Path() + " (deleted)";
  TChildSetup setup = Demo();
  setup.Program = copy.Path();
  setup.Stdin = THandle::Pipe;
  TChild child(setup);
  ASSERT_EQ(child.ReadStdoutUntil(kTranscriptSize - 2, 10s).size(), kTranscriptSize - 2);
  ASSERT_EQ(::unlink(copy.Path().c_str()), 0);
  std::filesystem::copy_file(DEMO_PATH, decoy);
  child.CloseStdout();     // the last line break, written at the end, meets no reader
  child.WriteStdin("\n");  // ends the wait
  const TChildResult result = child.Wait();
  std::filesystem::remove(decoy);
  EXPECT_TRUE(IsFatalReport(result, "EInOutError", "I/O error 32\\."));
}

// Read from a regular file, the line leaves the file's offset just after its end, so that the
// next reader of the same open file gets the rest. A pipe keeps its read-ahead.
TEST(DemoSeekableInput, LeavesTheRestOfTheFileToTheNextReader) {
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
    test_kit::TTempPath input("input.txt");
    std::ofstream(input.Path(), std::ios::binary) << c.input;
    TChildSetup setup;
    setup.Program = "/bin/sh";
    setup.Args = {"-c", "\"$0\"; exec cat", DEMO_PATH};
    setup.StdinPath = input.Path();
    const TChildResult result = RunChild(setup);
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Out, kTranscript + c.rest);
  }
}

}  // namespace
}  // namespace itembuf
