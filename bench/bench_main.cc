#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ratio_reporter.h"

namespace itembuf::bench {

void TRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // With repetitions, the median stands for the benchmark; without, its one run.
    if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
      FTimes[run.run_name.str()] = run.GetAdjustedRealTime();
    } else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
      FTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }
}

namespace {
struct TTarget {
  const char* family;
  const char* baseline;
  double limit;  // 0: reported without a target
};
constexpr TTarget kTargets[] = {
    {"PutGet", "forward_list", 1.05},  {"PutGet", "deque", 0},
    {"PushPop", "forward_list", 1.05}, {"PushPop", "deque", 0},
    {"Reverse", "forward_list", 1.10}, {"PrintDevNull", "write", 1.10},
    {"PrintFile", "write", 1.10},
};
}  // namespace

void TRatioReporter::PrintRatios() const {
  std::printf("\n%-28s %-14s %9s %7s\n", "benchmark", "baseline", "ratio", "target");
  for (const auto& [name, time] : FTimes) {
    const std::size_t first = name.find('/');
    const std::size_t second = name.find('/', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    if (name.compare(first + 1, second - first - 1, "itembuf") != 0) continue;
    const std::string family = name.substr(0, first);
    const std::string rest = name.substr(second);
    for (const TTarget& target : kTargets) {
      if (family != target.family) continue;
      const auto baseline = FTimes.find(family + "/" + target.baseline + rest);
      if (baseline == FTimes.end() || baseline->second <= 0) continue;
      const double ratio = time / baseline->second;
      const std::string shown = family + rest;
      if (target.limit > 0) {
        std::printf("ratio %-22s %-14s %8.3fx %6.2fx %s\n", shown.c_str(), target.baseline, ratio,
                    target.limit, ratio <= target.limit ? "met" : "MISSED");
      } else {
        std::printf("ratio %-22s %-14s %8.3fx %7s\n", shown.c_str(), target.baseline, ratio, "-");
      }
    }
  }
}

}  // namespace itembuf::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  itembuf::bench::TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
