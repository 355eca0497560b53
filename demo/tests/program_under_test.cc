// SPDX-License-Identifier: MIT
#include "demo/tests/program_under_test.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_under_test_paths.h"
#include "testing/files.h"

namespace itembuf::test_kit {

namespace {
// A handle only the launcher can give: none, or an invalid one.
bool FromTheLauncher(TChildHandle handle) {
  return handle == TChildHandle::Closed || handle == TChildHandle::Invalid;
}

// These words are the ones the launcher's main compares its first two arguments with. Whatever is
// neither Closed nor Invalid becomes "inherit", so the launcher passes on its own handle.
const char* LauncherHandle(TChildHandle handle) {
  return handle == TChildHandle::Closed    ? "none"
         : handle == TChildHandle::Invalid ? "invalid"
                                           : "inherit";
}
}  // namespace

// Starts from what the platform can offer, takes away what the sanitizer, the emulator or static
// linking spoils, then words each need that is left unmet. With needs = kNothingMore no row
// matches and the result is empty, so the case runs.
std::string TProgramUnderTest::Lacking(unsigned needs) const {
  unsigned has = Platform == TPlatform::Linux
                     ? kResourceLimits | kPreload | kTerminal | kNonBlocking | kPosixFiles |
                           kProcessUsage | kOwnHeap | kCallFilter | kLoaderStart | kKernelExeLink |
                           kDynamicStart | kFork
                     : kOwnHeap | kInvalidHandle | kLoaderLock;
  if (Sanitized) has &= ~unsigned{kOwnHeap};
  // Under qemu-user the limits, the preload, the resource usage, the filter and the loader
  // would be qemu's own, not the program's.
  const bool emulated = Platform == TPlatform::Linux && !Emulator.empty();
  constexpr unsigned kQemusOwn =
      kResourceLimits | kPreload | kProcessUsage | kCallFilter | kLoaderStart | kKernelExeLink;
  if (emulated) has &= ~kQemusOwn;
  constexpr unsigned kLoading = kPreload | kLoaderStart | kDynamicStart;
  // A static build on Linux loses the preload and both loader starts, but keeps needs such as
  // kTerminal and kFork.
  if (StaticallyLinked) has &= ~kLoading;
  if (!RaiseFailure.empty()) has |= kRaisingProgram;
  static constexpr std::pair<TNeed, const char*> kWords[] = {
      {kResourceLimits, "resource limits on the child"},
      {kPreload, "a preloaded library"},
      {kTerminal, "a pseudo-terminal"},
      {kNonBlocking, "non-blocking standard descriptors"},
      {kPosixFiles, "POSIX files and /proc"},
      {kProcessUsage, "the child's resource usage"},
      {kOwnHeap, "its own heap (a sanitizer's is in the way)"},
      {kRaisingProgram, "the raising program (a build with exceptions)"},
      {kInvalidHandle, "an invalid standard handle (a Windows launcher)"},
      {kCallFilter, "a system-call filter"},
      {kLoaderStart, "a start through the dynamic loader"},
      {kKernelExeLink, "the kernel's /proc/self/exe"},
      {kDynamicStart, "a start by the dynamic loader"},
      {kFork, "fork (a POSIX call)"},
      {kLoaderLock, "a DLL's attach holding the loader's lock (Windows)"},
  };
  std::string lacking;
  for (const auto& [need, words] : kWords) {
    // A row is worded only when it is both asked for and not to be had. For kPreload | kTerminal
    // on a static Linux build run natively, only the preload is named.
    if ((needs & need) == 0 || (has & need) != 0) continue;
    if (!lacking.empty()) lacking += ", ";
    lacking += words;
    // The emulator's reason comes first: a static program under qemu-user gets it for kPreload,
    // while kDynamicStart, which is not in kQemusOwn, gets the static one.
    if (emulated && (need & kQemusOwn) != 0) {
      lacking += " (under qemu-user they are qemu's own)";
    } else if (StaticallyLinked && (need & kLoading) != 0) {
      lacking +=
          " (a statically linked program loads no library, and its C library takes the "
          "run's first heap as it starts)";
    }
  }
  return lacking;
}

std::string TProgramUnderTest::Module(std::string_view name) const {
  return std::string(name) + (Platform == TPlatform::Windows ? ".exe" : "");
}

std::chrono::milliseconds TProgramUnderTest::Patience() const {
  using namespace std::chrono_literals;
  return Emulator.empty() ? 10s : 120s;
}

TChildSetup TProgramUnderTest::Launchable(TChildSetup setup) const {
  if (Emulator.empty()) return setup;
  // The emulator and its own arguments, ';' apart as the build wrote them.
  std::vector<std::string> emulator;
  // Splits "emu;-a;b" into "emu", "-a" and "b". When no ';' is left, find gives npos, min turns it
  // into the size, and from = size + 1 ends the loop. An empty piece is kept as an empty argument.
  for (std::size_t from = 0; from <= Emulator.size();) {
    const std::size_t end = std::min(Emulator.find(';', from), Emulator.size());
    emulator.push_back(Emulator.substr(from, end - from));
    from = end + 1;
  }
  // The loop pushes at least one piece, so begin() + 1 is valid.
  std::vector<std::string> args(emulator.begin() + 1, emulator.end());
  args.push_back(setup.Program);
  // Under wine a descriptor its POSIX parent closed is taken for a console, not for no
  // handle: the launcher gives the program what it is to lack, from handles of its own.
  if (Platform == TPlatform::Windows &&
      (FromTheLauncher(setup.Stdin) || FromTheLauncher(setup.Stdout))) {
    // In the order the launcher reads them: STDIN, STDOUT, PROGRAM. A closed input with an
    // ordinary output gives "none", "inherit". This must come before the loop below, which
    // overwrites the handles the words are made from.
    args = {Spawn, LauncherHandle(setup.Stdin), LauncherHandle(setup.Stdout), setup.Program};
    for (TChildHandle* handle : {&setup.Stdin, &setup.Stdout}) {
      // A handle the launcher passes on as its own keeps its setup.
      if (FromTheLauncher(*handle)) {
        *handle = TChildHandle::Path;
        (handle == &setup.Stdin ? setup.StdinPath : setup.StdoutPath) = "/dev/null";
      }
    }
  }
  // The program's path and arguments are copied into args before the two assignments below
  // overwrite them.
  args.insert(args.end(), setup.Args.begin(), setup.Args.end());
  setup.Program = emulator.front();
  setup.Args = std::move(args);
  setup.Argv0.clear();
  return setup;
}

const TProgramUnderTest& ProgramUnderTest() {
  // Made at first use: the registration of the cases, before main, is a use.
  static const TProgramUnderTest program = [] {
    TProgramUnderTest written = WrittenProgramUnderTest();
    const char* without = std::getenv("ITEMBUF_TEST_WITHOUT_EMULATOR");
    // With Emulator empty, Launchable returns setups unchanged, Patience drops to 10 seconds and
    // Lacking no longer takes away qemu's needs. Only the exact value "1" does this, and it is
    // read once, at first use.
    if (without != nullptr && std::string_view(without) == "1") written.Emulator.clear();
    return written;
  }();
  return program;
}

const std::string& Transcript() {
  static const std::string transcript = [] {
    std::string bytes = ReadFile(kTranscriptPath);
    // An empty file counts as unreadable. The throw leaves the static uninitialized, so the next
    // call reads again.
    if (bytes.empty()) throw std::runtime_error(std::string("cannot read ") + kTranscriptPath);
    return bytes;
  }();
  return transcript;
}

}  // namespace itembuf::test_kit
