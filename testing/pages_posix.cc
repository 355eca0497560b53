// SPDX-License-Identifier: MIT
#include <sys/mman.h>

#include "testing/pages.h"

namespace itembuf::test_kit {

void* MapPages(std::size_t bytes) noexcept {
  void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, which is not null, so callers testing for nullptr need
  // this translation.
  return pages == MAP_FAILED ? nullptr : pages;
}

void UnmapPages(void* pages, std::size_t bytes) noexcept { ::munmap(pages, bytes); }

// The range stays mapped, so UnmapPages must still release it.
void ProtectPages(void* pages, std::size_t bytes) noexcept { ::mprotect(pages, bytes, PROT_NONE); }

}  // namespace itembuf::test_kit
