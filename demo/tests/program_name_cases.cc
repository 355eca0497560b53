// SPDX-License-Identifier: MIT
// How a report names the program, whatever its path, its name or how it was started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "demo/tests/process_cases.h"
#include "testing/files.h"
#include "testing/process.h"
#include "testing/report.h"

namespace itembuf::test_kit {
namespace {

using namespace std::chrono_literals;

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

// A copy of a shared build's program, run from elsewhere, is given the library's folder: the
// build's run path is relative to where the program lies.
void FindsTheLibraryFromElsewhere(const TProgramUnderTest& program, TChildSetup& setup) {
  if (program.Library.empty()) return;
  setup.Env.push_back("LD_LIBRARY_PATH=" +
                      std::filesystem::path(program.Library).parent_path().string());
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
      FindsTheLibraryFromElsewhere(program, setup);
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
    FindsTheLibraryFromElsewhere(program, setup);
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
  FindsTheLibraryFromElsewhere(program, setup);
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
  FindsTheLibraryFromElsewhere(program, setup);
  TChild child(program.Launchable(setup));
  ASSERT_TRUE(WaitsForTheLine(child, program));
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

}  // namespace

std::span<const TCase> ProgramNameCases() {
  // Made at the first call, so that the cases exist whenever registration runs.
  static const TCase kCases[] = {
      // The sanitizers' runtime warns on standard error when /proc/self/exe cannot be read.
      {"ProgramName", "IsNeverTheParentsArgvZero", kPosixFiles | kOwnHeap,
       IsNeverTheParentsArgvZero},
      {"ProgramName", "IsTheRunningFilesWhateverItsPathsLength", kPosixFiles,
       IsTheRunningFilesWhateverItsPathsLength},
      {"ProgramName", "IsTheFilesNameWithControlBytesAsQuestionMarks", kPosixFiles,
       IsTheFilesNameWithControlBytesAsQuestionMarks},
      {"ProgramName", "KeepsADeletedMarkThatIsPartOfItsName", kPosixFiles | kKernelExeLink,
       KeepsADeletedMarkThatIsPartOfItsName},
      {"ProgramName", "IsItsOwnAfterTheFileIsDeleted", kPosixFiles, IsItsOwnAfterTheFileIsDeleted},
      {"ProgramName", "IsTheProgramsWhenStartedThroughTheDynamicLoader",
       kLoaderStart | kRaisingProgram, IsTheProgramsWhenStartedThroughTheDynamicLoader},
  };
  return kCases;
}

}  // namespace itembuf::test_kit
