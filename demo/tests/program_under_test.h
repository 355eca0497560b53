// SPDX-License-Identifier: MIT
// The program under test: one column of the process tests' case table. It says which platform
// the demonstration and its helper programs were built for, how the build machine starts them,
// what the platform can set up around a program (`TNeed`), and how its reports name a program.
// The build writes the paths (program_under_test_paths.h); the tests run on the build machine
// whatever the platform. Test-only.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "testing/process.h"

namespace itembuf::test_kit {

enum class TPlatform { Linux, Windows };

// What a case needs of the platform and the build beyond starting a program with pipes,
// files and the null and full devices; a case whose needs the program under test lacks is
// skipped, and its run says which (Lacking).
enum TNeed : unsigned {
  kNothingMore = 0,
  kResourceLimits = 1u << 0,  // setrlimit and prlimit on the child
  kPreload = 1u << 1,         // a library preloaded into the program (LD_PRELOAD)
  kTerminal = 1u << 2,        // a pseudo-terminal as standard input and output
  kNonBlocking = 1u << 3,     // standard descriptors in O_NONBLOCK mode
  kPosixFiles = 1u << 4,      // folders as input, any bytes in a file name, /proc, unlink
  kProcessUsage = 1u << 5,    // the child's peak resident memory and time, as wait4 gives them
  kOwnHeap = 1u << 6,         // the program's own heap and address space: no sanitizers
  kRaisingProgram = 1u << 7,  // the program that raises each failure kind: a build with exceptions
  kInvalidHandle = 1u << 8,   // a standard handle that names nothing (a Windows launcher)
  kCallFilter = 1u << 9,      // a system-call filter the program sets on itself (seccomp)
  kLoaderStart = 1u << 10,    // the program started by running the dynamic loader (ld.so)
  kKernelExeLink = 1u << 11,  // /proc/self/exe as the kernel gives it (its " (deleted)" mark)
  kDynamicStart = 1u << 12,   // started by the dynamic loader, which leaves the heap to the run
  kFork = 1u << 13,           // fork(2) in the program
  kLoaderLock = 1u << 14,     // another thread inside a DLL's attach, which holds the loader's lock
};

struct TProgramUnderTest {
  TPlatform Platform = TPlatform::Linux;
  std::string Emulator;      // what starts a program of the platform; empty: it starts itself
  std::string Demo;          // itembuf-demo
  std::string FaultyDemo;    // the demonstration failing the k-th allocation it is told to
  std::string RaiseFailure;  // raises the failure kind its argument names
  std::string Spawn;         // Windows: starts a program with no or an invalid handle
  std::string NoHeap;        // a heap that refuses every allocation, to preload (kPreload)
  std::string Library;       // the shared library the programs load; "" when they link it
  std::string Addr2line;     // resolves a report's address in the platform's files; "" if none
  bool Sanitized = false;
  bool StaticallyLinked = false;  // the programs load no library

  // What of `needs` the platform and the build cannot set up, in words; empty when nothing.
  std::string Lacking(unsigned needs) const;
  // The file that holds the library's code as the demonstration runs it, where the address of
  // a failure raised in the library resolves: the shared library, or the program itself.
  const std::string& LibraryCode() const { return Library.empty() ? Demo : Library; }
  // How a report names the program built from `file` ("itembuf-demo", "itembuf-demo.exe").
  std::string Module(std::string_view name) const;
  // How long a start, or a step a test waits for, may take: an emulator starts slowly.
  std::chrono::milliseconds Patience() const;
  // `setup` as the build machine starts it: under the emulator, and through the launcher when
  // a standard handle is to be absent or invalid.
  TChildSetup Launchable(TChildSetup setup) const;
  TChildResult Run(const TChildSetup& setup) const { return RunChild(Launchable(setup)); }
};

// The program this test run is about, as the build named it; started without its emulator
// when ITEMBUF_TEST_WITHOUT_EMULATOR is 1 (the build machine runs it itself).
const TProgramUnderTest& ProgramUnderTest();

// The demonstration's whole standard output: 164 bytes, CR LF line ends.
const std::string& Transcript();
// The bytes before the last line break, which waits for the end of the run on a pipe or a file.
inline std::size_t BeforeTheLastLineBreak() { return Transcript().size() - 2; }

}  // namespace itembuf::test_kit
