// SPDX-License-Identifier: MIT
#include "demo/tests/program_under_test.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "program_under_test_paths.h"
#include "testing/files.h"

namespace itembuf::test_kit {

namespace {
// A handle only the launcher can give: none, or an invalid one.
bool FromTheLauncher(TChildHandle handle) {
  return handle == TChildHandle::Closed || handle == TChildHandle::Invalid;
}

const char* LauncherHandle(TChildHandle handle) {
  return handle == TChildHandle::Closed    ? "none"
         : handle == TChildHandle::Invalid ? "invalid"
                                           : "inherit";
}
}  // namespace

std::string TProgramUnderTest::Lacking(unsigned needs) const {
  unsigned has = Platform == TPlatform::Linux
                     ? kResourceLimits | kPreload | kTerminal | kNonBlocking | kPosixFiles |
                           kProcessUsage | kOwnHeap | kCallFilter | kLoaderStart
                     : kOwnHeap | kInvalidHandle;
  if (Sanitized) has &= ~unsigned{kOwnHeap};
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
  };
  std::string lacking;
  for (const auto& [need, words] : kWords) {
    if ((needs & need) == 0 || (has & need) != 0) continue;
    if (!lacking.empty()) lacking += ", ";
    lacking += words;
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
  std::vector<std::string> args{setup.Program};
  // Under wine a descriptor its POSIX parent closed is taken for a console, not for no
  // handle: the launcher gives the program what it is to lack, from handles of its own.
  if (FromTheLauncher(setup.Stdin) || FromTheLauncher(setup.Stdout)) {
    args = {Spawn, LauncherHandle(setup.Stdin), LauncherHandle(setup.Stdout), setup.Program};
    for (TChildHandle* handle : {&setup.Stdin, &setup.Stdout}) {
      if (FromTheLauncher(*handle)) {
        *handle = TChildHandle::Path;
        (handle == &setup.Stdin ? setup.StdinPath : setup.StdoutPath) = "/dev/null";
      }
    }
  }
  args.insert(args.end(), setup.Args.begin(), setup.Args.end());
  setup.Program = Emulator;
  setup.Args = std::move(args);
  setup.Argv0.clear();
  return setup;
}

const TProgramUnderTest& ProgramUnderTest() {
  // Made at first use: the registration of the cases, before main, is a use.
  static const TProgramUnderTest program = WrittenProgramUnderTest();
  return program;
}

const std::string& Transcript() {
  static const std::string transcript = [] {
    std::string bytes = ReadFile(kTranscriptPath);
    if (bytes.empty()) throw std::runtime_error(std::string("cannot read ") + kTranscriptPath);
    return bytes;
  }();
  return transcript;
}

}  // namespace itembuf::test_kit
