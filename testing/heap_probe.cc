// SPDX-License-Identifier: MIT
// The test programs' heap: the library's AllocateBlock and ReleaseBlock replaced (heap.h), so that
// a THeapProbe sees every allocation of the library, of the tests' own items and of the inline
// buffer operations alike.
#include "testing/heap_probe.h"

#include <cstdlib>

#include "itembuf/runtime/heap.h"
#include "testing/pages.h"

namespace itembuf {

namespace test_kit {
THeapProbe::THeapProbe() noexcept : FPrevious(gActive) { gActive = this; }

THeapProbe::~THeapProbe() { gActive = FPrevious; }

void* THeapProbe::Allocate(std::size_t size) noexcept {
  ++FAllocations;
  if (FFailAll || FAllocations == FFailAt) {
    ++FRefused;
    return nullptr;
  }
  if (!FPaged) return std::malloc(size);
  const std::size_t bytes =
      (size + kPageSize - 1) / kPageSize * kPageSize + kPageSize * (size == 0);
  void* block = MapPages(bytes);
  if (block == nullptr) return nullptr;
  FPages[block] = bytes;
  FPageOrder[block] = FAllocations;
  return block;
}

void THeapProbe::Release(void* block) noexcept {
  ++FReleases;
  if (const auto page = FPages.find(block); page != FPages.end()) {
    UnmapPages(block, page->second);
    FPages.erase(page);
    FPageOrder.erase(block);
    return;
  }
  std::free(block);
}

std::vector<void*> THeapProbe::PagedBlocks() const {
  std::map<std::int64_t, void*> byOrder;
  for (const auto& [block, order] : FPageOrder) byOrder[order] = block;
  std::vector<void*> blocks;
  for (const auto& [order, block] : byOrder) blocks.push_back(block);
  return blocks;
}

void THeapProbe::Protect(void* block) const { ProtectPages(block, FPages.at(block)); }
}  // namespace test_kit

void* AllocateBlock(std::size_t size) noexcept {
  test_kit::THeapProbe* probe = test_kit::THeapProbe::Active();
  return probe != nullptr ? probe->Allocate(size) : std::malloc(size);
}

void ReleaseBlock(void* block) noexcept {
  if (block == nullptr) return;
  if (test_kit::THeapProbe* probe = test_kit::THeapProbe::Active()) {
    probe->Release(block);
    return;
  }
  std::free(block);
}

}  // namespace itembuf
