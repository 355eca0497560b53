// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ratio_reporter.h"

namespace itembuf::bench {

void TRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    const auto ratio = run.counters.find("ratio");
    if (run.error_occurred || ratio == run.counters.end()) continue;
    // With repetitions, the median stands for the benchmark; without, its one run.
    if ((run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") ||
        (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
      const auto spread = run.counters.find("ratio_iqr");
      FRatios[run.run_name.str()] = {ratio->second.value,
                                     spread != run.counters.end() ? spread->second.value : 0};
    }
  }
}

namespace {
struct TTarget {
  const char* name;  // "FAMILY/BASELINE"
  double limit;      // 0: reported without a target
};
// The goals in time; the buffer's goals are in instructions (bench/instructions.sh), where a
// figure repeats, so their time ratios are reported beside them without a target here.
constexpr TTarget kTargets[] = {
    {"PrintDevNull/write", 1.05},
    {"PrintFile/write", 1.05},
};

double LimitFor(const std::string& name) {
  for (const TTarget& target : kTargets) {
    if (name.rfind(std::string(target.name) + "/", 0) == 0) return target.limit;
  }
  return 0;
}
}  // namespace

bool TRatioReporter::PrintRatios() const {
  bool missed = false;
  std::printf("\n%-34s %9s %8s %7s\n", "itembuf against", "ratio", "spread", "target");
  for (const auto& [name, ratio] : FRatios) {
    const double limit = LimitFor(name);
    if (limit > 0) {
      const char* verdict = "inconclusive";
      if (limit - ratio.Value > ratio.Spread) verdict = "met";
      if (ratio.Value - limit > ratio.Spread) verdict = "MISSED";
      std::printf("ratio %-28s %8.3fx %8.3f %6.2fx %s\n", name.c_str(), ratio.Value, ratio.Spread,
                  limit, verdict);
      missed = missed || ratio.Value - limit > ratio.Spread;
    } else {
      std::printf("ratio %-28s %8.3fx %8s %7s\n", name.c_str(), ratio.Value, "", "-");
    }
  }
  return !missed;
}

}  // namespace itembuf::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  itembuf::bench::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
