// SPDX-License-Identifier: MIT
// A DLL of the raising program's, loaded on request by one of its threads: its DllMain takes
// 6 seconds to attach, all the while holding the loader's lock, which nothing on the fatal
// path may wait for. Test-only.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) ::Sleep(6000);
  return TRUE;
}
