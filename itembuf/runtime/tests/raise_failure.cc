// SPDX-License-Identifier: MIT
// Raises the failure named by its argument through the program's fatal path, after writing
// "pending" to standard output without ending the line. Used by the process tests. It replaces
// the library's heap primitives with ones that can be exhausted on request.
#include <cstdlib>
#include <new>
#include <string_view>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"
#include "itembuf/runtime/tests/raise_failure_platform.h"

namespace {
std::string_view gKind;
bool gExhausted = false;
}  // namespace

namespace itembuf {
void* AllocateBlock(std::size_t size) noexcept { return gExhausted ? nullptr : std::malloc(size); }

void ReleaseBlock(void* block) noexcept { std::free(block); }
}  // namespace itembuf

namespace {
using namespace itembuf;
using test_kit::ExhaustHeap;

void WriteLine(const char* text) {
  StdOut().WriteStr(text).WriteLn();
  CheckIO();
}

void NestedScript() { WriteLine(" inner"); }

// Raises as a kind's Print would: the failure's address is this function's caller.
[[noreturn, gnu::noinline]] void AbstractCall() {
  RaiseAbstractError(CallSite(__builtin_return_address(0)));
}

[[gnu::noinline]] void Raise() {
  StdOut().WriteStr("pending");
  CheckIO();
  if (gKind == "io") {
    SetIOError(5);
    CheckIO();
  } else if (gKind == "memory") {
    gExhausted = true;
    FreeMem(GetMem(16));
  } else if (gKind == "exhaust") {
    ExhaustHeap();
    FreeMem(GetMem(std::size_t{64} << 10));
  } else if (gKind == "io_exhausted") {  // no memory left for an exception, had one been thrown
    ExhaustHeap();
    SetIOError(5);
    CheckIO();
  } else if (gKind == "bad_alloc") {
    throw std::bad_alloc();
  } else if (gKind == "abstract") {
    AbstractCall();
  } else if (gKind == "thrown") {  // the program's own throw, caught by RunProgram
    throw EAbstractError(nullptr);
  } else if (gKind == "line") {
    StdOut().WriteLn();
    CheckIO();
  } else if (gKind == "nested" || gKind == "nested_io") {
    WriteLine("");
    RunProgram(NestedScript);
    if (gKind == "nested_io") {
      SetIOError(5);
      CheckIO();
    }
    WriteLine(" outer");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gKind = argv[1];
  const test_kit::TEntryState before;
  const int status = RunProgram(Raise);
  // After RunProgram, what it changed on entry is as it was again.
  if (gKind == "nested") {
    StdOut().WriteStr(before.Unchanged() ? "restored" : "kept").WriteLn().Flush();
    if (PendingIOError() != 0) return 2;
  }
  return status;
}
