// SPDX-License-Identifier: MIT
#include <windows.h>

#include <cstdlib>

#include "itembuf/runtime/tests/raise_failure_platform.h"

namespace itembuf::test_kit {

// A process cannot cap its own address space here: the process tests do not ask for this.
void ExhaustHeap() { std::exit(3); }

void RefuseToPause() { std::exit(3); }

int FullPipe() { std::_Exit(3); }

void FillTheExitHandlersBlock() { std::_Exit(3); }

void HoldTheLoadersLock() {
  (void)::CreateThread(
      nullptr, 0, [](void*) -> DWORD { return ::LoadLibraryW(L"itembuf_slow_attach.dll") ? 0 : 1; },
      nullptr, 0, nullptr);
  ::Sleep(1000);      // the attach has begun, and takes 5 seconds more
  DWORD written = 0;  // tells the test when, straight to standard output
  (void)::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &written, nullptr);
}

std::string ForkAnExitingAndAFailingChild() { std::_Exit(3); }

TEntryState::TEntryState() : FSaved(::GetErrorMode()) {}

bool TEntryState::Unchanged() const { return ::GetErrorMode() == FSaved; }

}  // namespace itembuf::test_kit
