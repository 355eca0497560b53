// The heap every object and list node of the system comes from: the C library's malloc and
// free, behind two calls that never hand out nullptr.
//
// GetMem returns a block or raises EOutOfMemory (failure.h); FreeMem releases it. Thread-safe
// as malloc is.
//
// Like ::operator new, both are replaceable: a program that defines its own GetMem and FreeMem,
// with these signatures and both together, has the whole library use them. The tests do, to
// count allocations and to make a chosen one fail. A replacement raises through
// RaiseOutOfMemory(CallSite(__builtin_return_address(0))), so that the report names the caller.
#pragma once

#include <cstddef>

#include "itembuf/platform.h"

namespace itembuf {

// Returns an uninitialised block of `size` bytes, aligned for any type (size 0 gives a block
// of its own too). Raises EOutOfMemory, addressed at the caller, when it cannot be had.
[[nodiscard]] ITEMBUF_EXPORT void* GetMem(std::size_t size);

// Releases a block from GetMem; nullptr is ignored.
ITEMBUF_EXPORT void FreeMem(void* block) noexcept;

}  // namespace itembuf
