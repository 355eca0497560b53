#include "itembuf/runtime/heap.h"

#include <cstdlib>

#include "itembuf/runtime/failure.h"

namespace itembuf {

// This file holds these two functions and nothing else: a program that replaces both never
// links it. glibc's malloc(0) gives a block of its own, so size 0 needs no case here.
// Not inlined: the failure names the caller.
[[gnu::noinline]] void* GetMem(std::size_t size) {
  if (void* block = std::malloc(size)) [[likely]] {
    return block;
  }
  RaiseOutOfMemory(CallSite(__builtin_return_address(0)));
}

void FreeMem(void* block) noexcept { std::free(block); }

}  // namespace itembuf
