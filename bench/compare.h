// SPDX-License-Identifier: MIT
// Head-to-head measurement: itembuf and a baseline run alternately inside one benchmark, each
// timed on its own, so that both meet the same machine state and the ratio does not drift
// with it. The ratio (itembuf time / baseline time) is the benchmark's "ratio" counter. With
// `perPair`, for work long enough to time one pair at a time (the prints), "ratio" is instead
// the median of the per-pair ratios and "ratio_iqr" their interquartile range, which says how
// far a verdict can trust it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "itembuf/items/item_num.h"

namespace itembuf::bench {

// The value at quantile `q` (0 to 1) of `values`, which it sorts.
inline double Quantile(std::vector<double>& values, double q) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

template <class TOurs, class TTheirs>
void Compare(benchmark::State& state, TOurs&& ours, TTheirs&& theirs, bool perPair = false) {
  using Clock = std::chrono::steady_clock;
  Clock::duration oursTime{}, theirsTime{};
  std::vector<double> pairRatios;
  bool oursFirst = true;
  for (auto _ : state) {
    const auto start = Clock::now();
    oursFirst ? ours() : theirs();
    const auto middle = Clock::now();
    oursFirst ? theirs() : ours();
    const auto end = Clock::now();
    const auto first = middle - start;
    const auto second = end - middle;
    (oursFirst ? oursTime : theirsTime) += first;
    (oursFirst ? theirsTime : oursTime) += second;
    if (perPair && first.count() > 0 && second.count() > 0) {
      const double ratio = std::chrono::duration<double>(oursFirst ? first : second) /
                           std::chrono::duration<double>(oursFirst ? second : first);
      pairRatios.push_back(ratio);
    }
    oursFirst = !oursFirst;
  }
  const double oursNs = std::chrono::duration<double, std::nano>(oursTime).count();
  const double theirsNs = std::chrono::duration<double, std::nano>(theirsTime).count();
  state.counters["ratio"] = theirsNs > 0 ? oursNs / theirsNs : 0;
  if (!pairRatios.empty()) {
    state.counters["ratio"] = Quantile(pairRatios, 0.5);
    state.counters["ratio_iqr"] = Quantile(pairRatios, 0.75) - Quantile(pairRatios, 0.25);
  }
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
