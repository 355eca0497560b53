// SPDX-License-Identifier: MIT
#include <windows.h>

#include "testing/pages.h"

namespace itembuf::test_kit {

void* MapPages(std::size_t bytes) noexcept {
  return ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

// MEM_RELEASE demands a size of 0 and frees the whole reservation, so the byte count goes unused.
void UnmapPages(void* pages, std::size_t) noexcept { ::VirtualFree(pages, 0, MEM_RELEASE); }

void ProtectPages(void* pages, std::size_t bytes) noexcept {
  // Never read, but VirtualProtect fails without somewhere to store it.
  DWORD previous = 0;
  ::VirtualProtect(pages, bytes, PAGE_NOACCESS, &previous);
}

}  // namespace itembuf::test_kit
