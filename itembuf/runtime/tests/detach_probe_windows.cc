// SPDX-License-Identifier: MIT
// A DLL of the raising program's, for the Windows fatal path: once armed, its static object's
// destructor and its detach code write to standard error, which nothing after a report may do.
// Test-only.
#include <windows.h>

namespace {
bool gArmed = false;

void Tell(const char* text) {
  if (!gArmed) return;
  DWORD written = 0;
  (void)::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(::lstrlenA(text)),
                    &written, nullptr);
}

struct TStatic {
  ~TStatic() { Tell("DLL static destructor ran\n"); }
} gStatic;
}  // namespace

extern "C" __declspec(dllexport) void ArmDetachProbe() { gArmed = true; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) Tell("DLL detach ran\n");
  return TRUE;
}
