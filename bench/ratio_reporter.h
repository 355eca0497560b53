// SPDX-License-Identifier: MIT
// A console reporter that also keeps the "ratio" counter of each head-to-head benchmark
// (compare.h), so that the run ends with one table of ratios against the baselines.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace itembuf::bench {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints a "ratio" line for each head-to-head benchmark, with its target and verdict where
  // one is set: met when the ratio is below the target by more than its spread (the
  // interquartile range of its pairs), missed when above by more, inconclusive otherwise.
  // Returns whether no target is missed.
  bool PrintRatios() const;

 private:
  struct TRatio {
    double Value;   // itembuf time / baseline time
    double Spread;  // the interquartile range of the per-pair ratios; 0 when not measured
  };
  std::map<std::string, TRatio> FRatios;  // "FAMILY/BASELINE/N" -> its ratio
};

}  // namespace itembuf::bench
