/*
 * Wraps malloc and free around one shared observer, which can refuse an allocation and hears of
 * each non-null release.
 */
#include "heap.h"

#include <cstdlib>

#include "failure.h"

namespace itembuf {

namespace {
THeapObserver* gObserver = nullptr;
}

void* GetMem(std::size_t size) {
  // malloc(0) may return null, which would pass for an exhausted heap below.
  if (size == 0) size = 1;
  void* block = nullptr;
  if (gObserver == nullptr || gObserver->AllowAllocation(size)) block = std::malloc(size);
  if (block == nullptr) throw EOutOfMemory(CallSite(__builtin_return_address(0)));
  return block;
}

void FreeMem(void* block) noexcept {
  if (block == nullptr) return;
  if (gObserver != nullptr) gObserver->OnRelease();
  std::free(block);
}

// The caller can put the returned observer back later; null means none.
THeapObserver* SetHeapObserver(THeapObserver* observer) noexcept {
  THeapObserver* previous = gObserver;
  gObserver = observer;
  return previous;
}

}  // namespace itembuf
