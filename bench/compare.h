// SPDX-License-Identifier: MIT
// Head-to-head measurement: itembuf and a baseline run alternately inside one benchmark, each
// timed on its own, so that both meet the same machine state and the ratio does not drift
// with it. The ratio (itembuf time / baseline time) is the benchmark's "ratio" counter.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "itembuf/items/item_num.h"

namespace itembuf::bench {

template <class TOurs, class TTheirs>
void Compare(benchmark::State& state, TOurs&& ours, TTheirs&& theirs) {
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, theirsTime{};
  bool oursFirst = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    oursFirst ? ours() : theirs();
    const auto middle = Clock::now();
    oursFirst ? theirs() : ours();
    const auto end = Clock::now();
    (oursFirst ? oursTime : theirsTime) += middle - start;
    (oursFirst ? theirsTime : oursTime) += end - middle;
    oursFirst = !oursFirst;
  }
  const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count();
  const double theirsNs = std::chrono::duration<double, std::nano>(theirsTime).count();
  state.counters["ratio"] = theirsNs > 0 ? oursNs / theirsNs : 0;
  state.counters["itembuf_ns"] = benchmark::Counter(oursNs, benchmark::Counter::kAvgIterations);
  state.counters["baseline_ns"] = benchmark::Counter(theirsNs, benchmark::Counter::kAvgIterations);
}

// Number items for a benchmark, released at its end; indexing wraps round.
class TItems {
 public:
  explicit TItems(std::int64_t n) {
    for (std::int64_t i = 0; i < n || i == 0; ++i) {
      FItems.push_back(TItemNum::Create(static_cast<std::int32_t>(i)));
    }
  }
  ~TItems() {
    for (TItem* item : FItems) TItem::Free(item);
  }
  TItems(const TItems&) = delete;
  TItems& operator=(const TItems&) = delete;
  TItem* operator[](std::int64_t i) const {
    return FItems[static_cast<std::size_t>(i) % FItems.size()];
  }

 private:
  std::vector<TItem*> FItems;
};

}  // namespace itembuf::bench
