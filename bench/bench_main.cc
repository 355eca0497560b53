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
  // Judged and printed, but a miss does not fail the run: docs/performance.md says why.
  bool Waived = false;
};
// The goals in time: a print to a regular file or a pipe at most 1.05 times the same write(2)
// calls. On /dev/null, where a write is the cheapest system call there is, the ratio is
// reported only. The buffer's goals are in instructions (bench/instructions.sh), where a
// figure repeats; their time ratios are reported.
//
// On threads, each of itembuf's operations takes at most the time of the same work by hand on
// as many threads (its throughput at least theirs), and no operation waits for a lock.
//
// Waived: the pipe's print, and the descriptor channel's time (not its lock waits). Both
// baselines are the system calls alone, so the goal leaves the library's own work a few
// percent of a system call's time; that work is judged in instructions instead (the print's
// at most 100 an item, bench/instructions.sh).
constexpr TGoal kGoals[] = {
    {"PrintFile/write", 1.05},           {"PrintPipe/write", 1.05, true},
    {"ThreadsToString/hand", 1.00},      {"ThreadsStringOut/hand", 1.00},
    {"ThreadsChannel/hand", 1.00, true},
};

const TGoal* GoalFor(const std::string& pair) {
  for (const TGoal& goal : kGoals) {
    if (pair == goal.Pair) return &goal;
  }
  return nullptr;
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
    if (run.run_name.str().rfind("Threads", 0) == 0) {
      const std::string name = run.run_name.str();
      if (const auto items = run.counters.find("items_per_second"); items != run.counters.end()) {
        FItemsPerSecond[name].push_back(items->second.value);
      }
      if (const auto waits = run.counters.find("lock_waits"); waits != run.counters.end()) {
        FLockWaits[name] = std::max(FLockWaits[name], waits->second.value);
      }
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
    const TGoal* goal = GoalFor(operation + "/" + side);
    std::string verdict = "(reported)";
    if (goal != nullptr && !FReportedOnly) {
      verdict = "inconclusive";
      if (goal->Limit - ratio > spread) verdict = "met";
      if (ratio - goal->Limit > spread) verdict = "MISSED";
      if (goal->Waived) verdict += " (waived)";
      missed = missed || (ratio - goal->Limit > spread && !goal->Waived);
    }
    char goalText[16] = "-";
    if (goal != nullptr) std::snprintf(goalText, sizeof goalText, "<= %.2f", goal->Limit);
    std::printf("%-22s %-13s %8s %14.1f %14.1f %7.3fx %7.3f %7s %s\n", operation.c_str(),
                side.c_str(), n.c_str(), Quantile(ours, 0.5), Quantile(theirs, 0.5), ratio, spread,
                goalText, verdict.c_str());
  }
  missed = PrintThreads() || missed;
  for (const auto& [name, counters] : FCounters) {
    std::printf("%s:", name.c_str());
    for (const auto& [counter, value] : counters) std::printf(" %s=%.1f", counter.c_str(), value);
    std::printf("\n");
  }
  return !missed;
}

// One line for each operation and thread count: both sides' items a second (the median of the
// repetitions), each side's scaling (items a second on N threads over N times those on one),
// and itembuf's lock waits an operation, which the goal wants at 0.
bool TRatioReporter::PrintThreads() const {
  const auto median = [this](const std::string& name) {
    const auto found = FItemsPerSecond.find(name);
    return found == FItemsPerSecond.end() || found->second.empty() ? 0.0
                                                                   : Quantile(found->second, 0.5);
  };
  bool waited = false;
  std::printf("%-18s %8s %16s %16s %9s %9s %11s %s\n", "threads", "n", "itembuf_items/s",
              "hand_items/s", "scaling", "hand_sc.", "lock_waits", "verdict");
  for (const auto& [name, waits] : FLockWaits) {
    std::string operation, side, n;
    if (!Split(name, operation, side, n) || side != "itembuf") continue;
    const std::string hand = operation + "/hand/" + n;
    const std::size_t count = n.rfind(':') + 1;  // n ends in "threads:N"
    const std::string one = n.substr(0, count) + "1";
    const double threads = std::stod(n.substr(count));
    const double ours = median(name), theirs = median(hand);
    const double oursOne = median(operation + "/itembuf/" + one);
    const double theirsOne = median(operation + "/hand/" + one);
    const double scaling = oursOne > 0 ? ours / (threads * oursOne) : 0;
    const double handScaling = theirsOne > 0 ? theirs / (threads * theirsOne) : 0;
    std::printf("%-18s %8s %16.0f %16.0f %9.3f %9.3f %11.6f %s\n", operation.c_str(), n.c_str(),
                ours, theirs, scaling, handScaling, waits,
                FReportedOnly ? "(reported)"
                : waits == 0  ? "met"
                              : "MISSED");
    waited = waited || (waits != 0 && !FReportedOnly);
  }
  return waited;
}

}  // namespace itembuf::bench

// `--reported-only` (the in-tree view, whose link-time optimisation no user gets): the goals'
// verdicts are printed as "(reported)", and none fails the run.
int main(int argc, char** argv) {
  bool reportedOnly = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--reported-only") {
      reportedOnly = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  itembuf::bench::TRatioReporter reporter(reportedOnly);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const bool met = reporter.PrintRatios();
  benchmark::Shutdown();
  return met ? 0 : 1;
}
