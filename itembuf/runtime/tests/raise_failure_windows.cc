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

std::string ForkAnExitingAndAFailingChild() { std::_Exit(3); }

TEntryState::TEntryState() : FSaved(::GetErrorMode()) {}

bool TEntryState::Unchanged() const { return ::GetErrorMode() == FSaved; }

}  // namespace itembuf::test_kit
