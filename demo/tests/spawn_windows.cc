// SPDX-License-Identifier: MIT
// itembuf_spawn: starts a Windows program with standard handles that a POSIX parent cannot
// give it, for the process tests under wine (where a closed descriptor 1 is not "no handle").
//   itembuf_spawn STDIN STDOUT PROGRAM [ARGUMENT...]
// STDIN and STDOUT are each "inherit" (this process's own), "none" (a null handle) or
// "invalid" (INVALID_HANDLE_VALUE); standard error is always inherited. The arguments are
// passed on quoted, as plain words (no quotes or backslashes of their own). The exit status is
// the program's, or 99 when it could not be started.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {
HANDLE Chosen(const char* how, DWORD own) {
  if (std::strcmp(how, "none") == 0) return nullptr;
  if (std::strcmp(how, "invalid") == 0) return INVALID_HANDLE_VALUE;
  return ::GetStdHandle(own);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: itembuf_spawn STDIN STDOUT PROGRAM [ARGUMENT...]\n");
    return 99;
  }
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = Chosen(argv[1], STD_INPUT_HANDLE);
  start.hStdOutput = Chosen(argv[2], STD_OUTPUT_HANDLE);
  start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  std::string command;
  for (int i = 3; i < argc; ++i) command += (i > 3 ? " \"" : "\"") + std::string(argv[i]) + "\"";
  if (!::CreateProcessA(argv[3], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &child)) {
    std::fprintf(stderr, "itembuf_spawn: cannot start %s (%lu)\n", argv[3], ::GetLastError());
    return 99;
  }
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 99;
  ::GetExitCodeProcess(child.hProcess, &status);
  ::CloseHandle(child.hThread);
  ::CloseHandle(child.hProcess);
  return static_cast<int>(status);
}
