// SPDX-License-Identifier: MIT
// Whole pages from the system, for the heap probe's paged mode: a block on pages of its own can
// be made inaccessible, so that a test sees an operation never touch it. Test-only; one
// implementation per platform (pages_posix.cc, pages_windows.cc).
#pragma once

#include <cstddef>

namespace itembuf::test_kit {

inline constexpr std::size_t kPageSize = 4096;

// `bytes` (a multiple of kPageSize) of fresh, readable and writable pages; nullptr when the
// system has none.
void* MapPages(std::size_t bytes) noexcept;
void UnmapPages(void* pages, std::size_t bytes) noexcept;
// Makes the pages inaccessible: any access ends the process.
void ProtectPages(void* pages, std::size_t bytes) noexcept;

}  // namespace itembuf::test_kit
