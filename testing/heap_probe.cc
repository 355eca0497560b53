// The test programs' heap: the library's GetMem and FreeMem replaced (heap.h), so that a
// THeapProbe sees every allocation of the library, of the tests' own items and of the inline
// buffer operations alike.
#include "testing/heap_probe.h"

#include <cstdlib>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/heap.h"

namespace itembuf {

namespace test_kit {
THeapProbe::THeapProbe() noexcept : FPrevious(gActive) { gActive = this; }

THeapProbe::~THeapProbe() { gActive = FPrevious; }

bool THeapProbe::AllowAllocation() noexcept {
  ++FAllocations;
  if (FFailAll || FAllocations == FFailAt) {
    ++FRefused;
    return false;
  }
  return true;
}
}  // namespace test_kit

// Not inlined: the failure names the caller.
[[gnu::noinline]] void* GetMem(std::size_t size) {
  test_kit::THeapProbe* probe = test_kit::THeapProbe::Active();
  void* block = probe == nullptr || probe->AllowAllocation() ? std::malloc(size) : nullptr;
  if (block == nullptr) RaiseOutOfMemory(CallSite(__builtin_return_address(0)));
  return block;
}

void FreeMem(void* block) noexcept {
  if (block == nullptr) return;
  if (test_kit::THeapProbe* probe = test_kit::THeapProbe::Active()) probe->OnRelease();
  std::free(block);
}

}  // namespace itembuf
