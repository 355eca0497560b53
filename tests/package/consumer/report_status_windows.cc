// SPDX-License-Identifier: MIT
// A worker fails under RunProgram while its report waits on a full standard error (a pipe of
// this program's own, drained 3 s later), and main returns meanwhile: with the library as a DLL
// as with the static one, the process ends with status 1. The drained bytes go on to the
// standard error the program was given.
#include <windows.h>

#include <thread>

#include <itembuf/itembuf.h>

namespace {
HANDLE gGiven = nullptr;  // the standard error the program was given
HANDLE gReading = nullptr;

void DrainLater() {
  ::Sleep(3000);
  char chunk[65536];
  for (DWORD got = 0; ::ReadFile(gReading, chunk, sizeof chunk, &got, nullptr) && got > 0;) {
    DWORD written = 0;
    (void)::WriteFile(gGiven, chunk, got, &written, nullptr);
  }
}
}  // namespace

int main() {
  gGiven = ::GetStdHandle(STD_ERROR_HANDLE);
  HANDLE writing = nullptr;
  if (!::CreatePipe(&gReading, &writing, nullptr, 4096)) return 3;
  // Full before the report: a write to it waits for the drain.
  static const char kFill[4096] = {};
  DWORD written = 0;
  if (!::WriteFile(writing, kFill, sizeof kFill, &written, nullptr)) return 3;
  ::SetStdHandle(STD_ERROR_HANDLE, writing);
  std::thread(DrainLater).detach();
  std::thread([] {
    (void)itembuf::RunProgram([] {
      itembuf::SetIOError(5);
      itembuf::CheckIO();
    });
  }).detach();
  ::Sleep(300);  // the worker has claimed the report, which waits on the full pipe
  return 0;
}
