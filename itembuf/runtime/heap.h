// The heap every object and list node of the system comes from.
//
// GetMem either returns a block or raises EOutOfMemory: callers never see nullptr. Blocks are
// released with FreeMem. An observer can be installed to count allocations and releases or to
// refuse an allocation, which is how tests and the fault-injection build make the heap run out
// at a chosen point. Not thread-safe: the system is single-threaded.
#pragma once

#include <cstddef>

#include "itembuf/platform.h"

namespace itembuf {

class THeapObserver;

namespace detail {
ITEMBUF_EXPORT extern THeapObserver* gHeapObserver;
// The heap's two calls: the C library's malloc and free, or, while an observer is installed,
// a refusal that sends every allocation to GetMemObserved and FreeMemObserved. Called through
// these pointers, the normal path tests nothing of its own.
using TAllocate = void* (*)(std::size_t) noexcept;
using TRelease = void (*)(void*) noexcept;
ITEMBUF_EXPORT extern TAllocate gAllocate;
ITEMBUF_EXPORT extern TRelease gRelease;
// GetMem's way when an observer is installed or malloc failed: asks the observer, retries, and
// raises EOutOfMemory addressed at GetMem's caller.
[[gnu::noinline]] ITEMBUF_EXPORT void* GetMemObserved(std::size_t size);
[[gnu::noinline]] ITEMBUF_EXPORT void FreeMemObserved(void* block) noexcept;
}  // namespace detail

// Returns an uninitialised block of `size` bytes, aligned for any type (size 0 gives a block
// of its own too). Raises EOutOfMemory, addressed at the caller, when the block cannot be had.
// Inlined, so that the common case costs what malloc costs.
[[gnu::always_inline]] inline void* GetMem(std::size_t size) {
  if (void* block = detail::gAllocate(size)) [[likely]] {
    return block;
  }
  return detail::GetMemObserved(size);
}

// Releases a block from GetMem; nullptr is ignored.
[[gnu::always_inline]] inline void FreeMem(void* block) noexcept { detail::gRelease(block); }

// Watches the heap. Both hooks run on the calling thread, before the heap acts.
class ITEMBUF_EXPORT THeapObserver {
 public:
  // Return false to make this allocation fail as if the heap were exhausted.
  virtual bool AllowAllocation(std::size_t size) noexcept = 0;
  virtual void OnRelease() noexcept {}

 protected:
  ~THeapObserver() = default;
};

// Installs `observer` (nullptr for none) and returns the one it replaces. The observer must
// outlive its installation.
ITEMBUF_EXPORT THeapObserver* SetHeapObserver(THeapObserver* observer) noexcept;

}  // namespace itembuf
