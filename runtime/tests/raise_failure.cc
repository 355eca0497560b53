// Raises the failure named by its argument through the program's fatal handler, after
// writing "pending" to standard output without ending the line. Used by the report tests.
#include <cstring>
#include <new>

#include "runtime/failure.h"
#include "runtime/fatal.h"
#include "runtime/heap.h"
#include "runtime/io_error.h"
#include "runtime/std_channels.h"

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
