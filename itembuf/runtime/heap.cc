#include "itembuf/runtime/heap.h"

#include <cstdlib>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/internal/raise.h"

namespace itembuf {

namespace detail {
THeapObserver* gHeapObserver = nullptr;
constinit TAllocate gAllocate = &::malloc;
constinit TRelease gRelease = &::free;

namespace {
void* Refuse(std::size_t) noexcept { return nullptr; }
}  // namespace

void* GetMemObserved(std::size_t size) {
  if (size == 0) size = 1;
  void* block = nullptr;
  if (gHeapObserver == nullptr || gHeapObserver->AllowAllocation(size)) block = std::malloc(size);
  if (block == nullptr) RaiseOutOfMemory(CallSite(__builtin_return_address(0)));
  return block;
}

void FreeMemObserved(void* block) noexcept {
  if (block == nullptr) return;
  if (gHeapObserver != nullptr) gHeapObserver->OnRelease();
  std::free(block);
}
}  // namespace detail

THeapObserver* SetHeapObserver(THeapObserver* observer) noexcept {
  THeapObserver* previous = detail::gHeapObserver;
  detail::gHeapObserver = observer;
  detail::gAllocate = observer != nullptr ? &detail::Refuse : &::malloc;
  detail::gRelease = observer != nullptr ? &detail::FreeMemObserved : &::free;
  return previous;
}

}  // namespace itembuf
