// A console reporter that also keeps each benchmark's time, so that the run can end with the
// ratios of itembuf against the baselines it measured in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace itembuf::bench {

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints "ratio" lines: every benchmark named "X/itembuf/..." against "X/BASELINE/..." for
  // each baseline measured, with the target where one is set.
  void PrintRatios() const;

 private:
  std::map<std::string, double> FTimes;  // name -> real time per iteration, ns
};

}  // namespace itembuf::bench
