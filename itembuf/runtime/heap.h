// SPDX-License-Identifier: MIT
/// @file
/// The heap every object and list node of the system comes from: the C library's malloc and
/// free, behind two calls that never hand out nullptr.
///
/// GetMem returns a block or raises EOutOfMemory (failure.h); FreeMem releases it. Both are
/// inline over the heap's two primitive calls, AllocateBlock and ReleaseBlock. Thread-safe as
/// malloc is.
///
/// Like the global operator new, the primitive pair is replaceable: a program that defines both,
/// with these signatures, has the whole library use them, the inline calls compiled into the
/// program included. The tests do, to count allocations and to make a chosen one fail.
#pragma once

#include <cstddef>

#include "itembuf/platform.h"

namespace itembuf {

/// An uninitialised block of `size` bytes, aligned for any type (size 0 gives a block of its
/// own too); nullptr when the heap is exhausted.
[[nodiscard]] ITEMBUF_EXPORT void* AllocateBlock(std::size_t size) noexcept;
/// Releases a block of AllocateBlock; nullptr is ignored.
ITEMBUF_EXPORT void ReleaseBlock(void* block) noexcept;

namespace detail {
/// Raises EOutOfMemory addressed at its caller, and never returns. Never inlined, and declared
/// as returning the block rather than [[noreturn]], so that each allocating statement keeps a
/// call of its own, with its own address (as CheckIO's, io_error.h).
ITEMBUF_NOINLINE ITEMBUF_COLD ITEMBUF_RETURNS_NONNULL ITEMBUF_EXPORT void* RaiseHeapExhausted();
}  // namespace detail

/// A block of AllocateBlock; raises EOutOfMemory, addressed at the calling statement, when the
/// heap is exhausted. Never nullptr.
[[nodiscard]] ITEMBUF_ALWAYS_INLINE inline void* GetMem(std::size_t size) {
  if (void* block = AllocateBlock(size)) [[likely]] {
    return block;
  }
  return detail::RaiseHeapExhausted();
}

/// Releases a block from GetMem; nullptr is ignored.
ITEMBUF_ALWAYS_INLINE inline void FreeMem(void* block) noexcept { ReleaseBlock(block); }

}  // namespace itembuf
