// SPDX-License-Identifier: MIT
// THeapProbe: counts the library heap's allocations and releases while it is alive, and can
// make a chosen allocation fail as if the heap were exhausted. Every unit test program replaces
// the library's AllocateBlock and ReleaseBlock (heap.h) with the test kit's, which serve from
// malloc and tell the probe. Test-only; one at a time, on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace itembuf::test_kit {

class THeapProbe final {
 public:
  THeapProbe() noexcept;
  ~THeapProbe();
  THeapProbe(const THeapProbe&) = delete;
  THeapProbe& operator=(const THeapProbe&) = delete;

  // Makes the `k`-th allocation from now fail (k >= 1), and only that one.
  void FailAllocation(std::int64_t k) { FFailAt = FAllocations + k; }
  // Makes every allocation from now on fail.
  void FailAll() { FFailAll = true; }

  // From now on, serves each allocation from pages of its own, so that a test can make a chosen
  // block inaccessible (Protect) and see that an operation never touches it.
  void ServeFromPages() { FPaged = true; }
  // The blocks served from pages and not yet released, in the order they were allocated.
  std::vector<void*> PagedBlocks() const;
  // Makes a block served from pages unreadable and unwritable.
  void Protect(void* block) const;

  std::int64_t Allocations() const { return FAllocations; }
  std::int64_t Releases() const { return FReleases; }
  std::int64_t Refused() const { return FRefused; }

  // The probe alive now, nullptr for none; the kit's heap asks it.
  static THeapProbe* Active() noexcept { return gActive; }
  // Serves an allocation of `size` bytes, nullptr when it is refused.
  void* Allocate(std::size_t size) noexcept;
  void Release(void* block) noexcept;

 private:
  static inline THeapProbe* gActive = nullptr;
  THeapProbe* FPrevious = nullptr;
  std::int64_t FAllocations = 0;
  std::int64_t FReleases = 0;
  std::int64_t FRefused = 0;
  std::int64_t FFailAt = -1;
  bool FFailAll = false;
  bool FPaged = false;
  std::map<void*, std::size_t> FPages;  // block -> bytes mapped, with the order of allocation
  std::map<void*, std::int64_t> FPageOrder;
};

}  // namespace itembuf::test_kit
