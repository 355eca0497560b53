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
  // Prints a "ratio" line for each head-to-head benchmark, with its target where one is set;
  // returns whether every target is met.
  bool PrintRatios() const;

 private:
  std::map<std::string, double> FRatios;  // "FAMILY/BASELINE/N" -> itembuf time / baseline
};

}  // namespace itembuf::bench
