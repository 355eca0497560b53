// SPDX-License-Identifier: MIT
// The time benchmarks' reporter: it keeps each repetition's time of every benchmark and ends the
// run with one table of ratios, itembuf against each baseline doing the same work. A benchmark
// is named "OPERATION/SIDE/N"; SIDE "itembuf" is ours, any other side a baseline, and a ratio
// pairs the two of one OPERATION and N. The repetitions run interleaved in random order
// (--benchmark_enable_random_interleaving), so both sides meet the same states of the machine;
// the ratio is the median of the repetitions' ratios, and its spread their interquartile range.
// The JSON of every run is Google Benchmark's own (--benchmark_out).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace itembuf::bench {

class TRatioReporter : public benchmark::BenchmarkReporter {
 public:
  // `reportedOnly`: no goal is judged, for a view no user gets.
  explicit TRatioReporter(bool reportedOnly) : FReportedOnly(reportedOnly) {}
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  // Prints a line for each pair, with its goal and verdict where one is set: met when the ratio
  // is below the goal by more than its spread, missed when above by more, inconclusive
  // otherwise. Then the benchmarks on threads, and the counters of the benchmarks that measure
  // something else than time.
  // Returns whether no goal is missed.
  bool PrintRatios() const;

 private:
  bool FReportedOnly;
  std::map<std::string, std::vector<double>> FTimes;  // name -> each repetition's time, in ns
  // The counters of the benchmarks that measure no time ("Memory/..."), as last reported.
  std::map<std::string, std::map<std::string, double>> FCounters;
  // The benchmarks on threads ("Threads..."): each repetition's items a second, and the most
  // lock waits an operation any repetition had.
  std::map<std::string, std::vector<double>> FItemsPerSecond;
  std::map<std::string, double> FLockWaits;
  // Prints the table of the benchmarks on threads; returns whether a lock was waited for.
  bool PrintThreads() const;
};

}  // namespace itembuf::bench
