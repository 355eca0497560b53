// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ratio_reporter.h"

namespace itembuf::bench {

namespace {
struct TGoal {
  const char* Pair;  // "OPERATION/BASELINE"
  double Limit;
};
// The goals in time: a print to a regular file or a pipe at most 1.05 times the same write(2)
// calls. On /dev/null, where a write is the cheapest system call there is, the ratio is
// reported only. The buffer's goals are in instructions (bench/instructions.sh), where a
// figure repeats; their time ratios are reported.
constexpr TGoal kGoals[] = {
    {"PrintFile/write", 1.05},
    {"PrintPipe/write", 1.05},
};

double GoalFor(const std::string& pair) {
  for (const TGoal& goal : kGoals) {
    if (pair == goal.Pair) return goal.Limit;
  }
  return 0;
}

// The value at quantile `q` (0 to 1) of `values`, which it sorts.
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

// "OPERATION/SIDE/N" as its three parts; false when the name has another shape.
bool Split(const std::string& name, std::string& operation, std::string& side, std::string& n) {
  const auto first = name.find('/');
  const auto second = first == std::string::npos ? first : name.find('/', first + 1);
  if (second == std::string::npos) return false;
  operation = name.substr(0, first);
  side = name.substr(first + 1, second - first - 1);
  n = name.substr(second + 1);
  return true;
}
}  // namespace

bool TRatioReporter::ReportContext(const Context&) { return true; }

void TRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    if (run.run_name.str().rfind("Memory/", 0) == 0) {
      for (const auto& [counter, value] : run.counters) {
        FCounters[run.run_name.str()][counter] = value.value;
      }
      continue;
    }
    FTimes[run.run_name.str()].push_back(run.GetAdjustedRealTime() /
                                         benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9);
  }
}

bool TRatioReporter::PrintRatios() const {
  bool missed = false;
  std::printf("%-22s %-13s %8s %14s %14s %8s %7s %7s %s\n", "operation", "baseline", "n",
              "itembuf_ns", "baseline_ns", "ratio", "spread", "goal", "verdict");
  for (const auto& [name, theirs] : FTimes) {
    std::string operation, side, n;
    if (!Split(name, operation, side, n) || side == "itembuf") continue;
    const auto found = FTimes.find(operation + "/itembuf/" + n);
    if (found == FTimes.end()) continue;
    const std::vector<double>& ours = found->second;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
      if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
    }
    if (ratios.empty()) continue;
    const double ratio = Quantile(ratios, 0.5);
    const double spread = Quantile(ratios, 0.75) - Quantile(ratios, 0.25);
    const double goal = GoalFor(operation + "/" + side);
    const char* verdict = "(reported)";
    if (goal > 0) {
      verdict = "inconclusive";
      if (goal - ratio > spread) verdict = "met";
      if (ratio - goal > spread) verdict = "MISSED";
      missed = missed || ratio - goal > spread;
    }
    char goalText[16] = "-";
    if (goal > 0) std::snprintf(goalText, sizeof goalText, "<= %.2f", goal);
    std::printf("%-22s %-13s %8s %14.1f %14.1f %7.3fx %7.3f %7s %s\n", operation.c_str(),
                side.c_str(), n.c_str(), Quantile(ours, 0.5), Quantile(theirs, 0.5), ratio, spread,
                goalText, verdict);
  }
  for (const auto& [name, counters] : FCounters) {
    std::printf("%s:", name.c_str());
    for (const auto& [counter, value] : counters) std::printf(" %s=%.1f", counter.c_str(), value);
    std::printf("\n");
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
