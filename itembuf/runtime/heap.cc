// SPDX-License-Identifier: MIT
#include "itembuf/runtime/heap.h"

#include <cstdlib>

namespace itembuf {

// A program that replaces AllocateBlock and ReleaseBlock must not link these two, so they sit
// in an object file of their own, apart from RaiseHeapExhausted. glibc's malloc(0) gives a
// block of its own, so size 0 needs no case here.
// NOLINTBEGIN(cppcoreguidelines-no-malloc): these two are the heap, over the C library's.
void* AllocateBlock(std::size_t size) noexcept { return std::malloc(size); }

void ReleaseBlock(void* block) noexcept { std::free(block); }
// NOLINTEND(cppcoreguidelines-no-malloc)

}  // namespace itembuf
