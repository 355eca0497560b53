// Raises the failure named by its argument through the program's fatal handler, after
// writing "pending" to standard output without ending the line. Used by the report tests.
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/fatal.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"

namespace {
const char* gKind = "";

// Refuses every allocation, as an exhausted heap would.
class TExhausted final : public itembuf::THeapObserver {
 public:
  bool AllowAllocation(std::size_t) noexcept override { return false; }
};

// Raises as a kind's Print would: the failure's address is this function's caller.
[[noreturn, gnu::noinline]] void AbstractCall() {
  throw itembuf::EAbstractError(itembuf::CallSite(__builtin_return_address(0)));
}

// Exhausts the real heap: caps the address space a little above what is mapped now, then
// allocates until malloc fails. The blocks stay chained from `gHeld`.
void* gHeld = nullptr;
void ExhaustHeap() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{64} << 20);
  const struct rlimit limit { cap, cap };
  setrlimit(RLIMIT_AS, &limit);
  for (;;) {
    void** block = static_cast<void**>(itembuf::GetMem(std::size_t{64} << 10));
    *block = gHeld;
    gHeld = block;
  }
}

[[gnu::noinline]] void Raise() {
  using namespace itembuf;
  StdOut().WriteStr("pending");
  CheckIO();
  if (std::strcmp(gKind, "io") == 0) {
    SetIOError(5);
    CheckIO();
  } else if (std::strcmp(gKind, "memory") == 0) {
    static TExhausted exhausted;
    SetHeapObserver(&exhausted);
    FreeMem(GetMem(16));
  } else if (std::strcmp(gKind, "exhaust") == 0) {
    ExhaustHeap();
  } else if (std::strcmp(gKind, "bad_alloc") == 0) {
    throw std::bad_alloc();
  } else if (std::strcmp(gKind, "abstract") == 0) {
    AbstractCall();
  } else if (std::strcmp(gKind, "line") == 0) {
    StdOut().WriteLn();
    CheckIO();
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gKind = argv[1];
  return itembuf::RunProgram(Raise);
}
