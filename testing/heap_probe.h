// THeapProbe: counts the system heap's allocations and releases while it is alive, and can
// make a chosen allocation fail as if the heap were exhausted. Test-only; one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itembuf/runtime/heap.h"

namespace itembuf::test_kit {

class THeapProbe final : public THeapObserver {
 public:
  THeapProbe() { FPrevious = SetHeapObserver(this); }
  ~THeapProbe() { SetHeapObserver(FPrevious); }
  THeapProbe(const THeapProbe&) = delete;
  THeapProbe& operator=(const THeapProbe&) = delete;

  // Makes the `k`-th allocation from now fail (k >= 1), and only that one.
  void FailAllocation(std::int64_t k) { FFailAt = FAllocations + k; }
  // Makes every allocation from now on fail.
  void FailAll() { FFailAll = true; }

  std::int64_t Allocations() const { return FAllocations; }
  std::int64_t Releases() const { return FReleases; }
  std::int64_t Refused() const { return FRefused; }

  bool AllowAllocation(std::size_t) noexcept override {
    ++FAllocations;
    if (FFailAll || FAllocations == FFailAt) {
      ++FRefused;
      return false;
    }
    return true;
  }
  void OnRelease() noexcept override { ++FReleases; }

 private:
  THeapObserver* FPrevious = nullptr;
  std::int64_t FAllocations = 0;
  std::int64_t FReleases = 0;
  std::int64_t FRefused = 0;
  std::int64_t FFailAt = -1;
  bool FFailAll = false;
};

}  // namespace itembuf::test_kit
