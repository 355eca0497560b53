// SPDX-License-Identifier: MIT
// The text sinks and a descriptor channel on 1, 2, 4, 8 threads and on every core, against the
// same work by hand on the same threads: each side a benchmark of its own,
// "ThreadsOPERATION/SIDE/threads:N", which the reporter pairs (ratio_reporter.h) and turns into
// items a second, scaling and the runtime's lock waits an operation.
//
// The runtime's locks yield (sched_yield) at each failed try, and nothing else in these
// benchmarks does: this program's own sched_yield counts them before making the call.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "itembuf/buffer/buffer.h"
#include "itembuf/format.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "print_work.h"

namespace {
constinit thread_local std::int64_t tYields = 0;
}  // namespace

extern "C" int sched_yield() noexcept {
  ++tYields;
  return static_cast<int>(::syscall(SYS_sched_yield));
}

namespace itembuf::bench {
namespace {

constexpr std::int32_t kTextItems = 100;

// Each thread's own buffer: kTextItems numbers of up to six digits.
struct TThreadNumbers : TNumbers {
  TThreadNumbers() : TNumbers(kTextItems, 7919) {}
};

// Reports the thread's items and its lock waits; the counters are summed over the threads, and
// the waits divided by all their operations.
void Report(benchmark::State& state, std::int64_t itemsPerIteration, std::int64_t yieldsBefore) {
  state.SetItemsProcessed(state.iterations() * itemsPerIteration);
  state.counters["lock_waits"] = benchmark::Counter(static_cast<double>(tYields - yieldsBefore),
                                                    benchmark::Counter::kAvgIterations);
}

void ToStringItembuf(benchmark::State& state) {
  const TThreadNumbers numbers;
  const std::int64_t yields = tYields;
  for (auto _ : state) benchmark::DoNotOptimize(ToString(*numbers.Buffer).size());
  Report(state, kTextItems, yields);
}

void ToStringHand(benchmark::State& state) {
  const TThreadNumbers numbers;
  const std::int64_t yields = tYields;
  for (auto _ : state) benchmark::DoNotOptimize(HandBuilt(*numbers.Buffer, "\r\n").size());
  Report(state, kTextItems, yields);
}

// A TStringOut opened, printed to and closed; by hand, the same text appended to a string.
void StringOutItembuf(benchmark::State& state) {
  const TThreadNumbers numbers;
  const std::int64_t yields = tYields;
  for (auto _ : state) {
    TStringOut text;
    numbers.Buffer->Print(text.Channel());
    text.Channel().Close();
    CheckIO();
    benchmark::DoNotOptimize(text.Text().size());
  }
  Report(state, kTextItems, yields);
}

// A descriptor channel's open, the print of one number (a space, its digits, a flush), and its
// close. By hand, what such a channel must do as well: open the file, learn whether it is a
// character device and open for writing (fstat, fcntl), write, close.
void ChannelItembuf(benchmark::State& state) {
  const TOwned<TItemNum> number(TItemNum::Create(4711));
  const std::int64_t yields = tYields;
  for (auto _ : state) {
    TTextOut out;
    out.Open("/dev/null");
    number->Print(out);
    out.Close();
    CheckIO();
  }
  Report(state, 1, yields);
}

void ChannelHand(benchmark::State& state) {
  const std::int64_t yields = tYields;
  for (auto _ : state) {
    const int fd = ::open("/dev/null", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    struct stat info {};
    benchmark::DoNotOptimize(::fstat(fd, &info));
    benchmark::DoNotOptimize(::fcntl(fd, F_GETFL));
    benchmark::DoNotOptimize(::write(fd, " 4711", 5));
    ::close(fd);
  }
  Report(state, 1, yields);
}

// 1, 2, 4 and 8 threads, and every core when that is another count.
void ThreadCounts(benchmark::internal::Benchmark* benchmark) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  for (const int threads : {1, 2, 4, 8}) benchmark->Threads(threads);
  if (cores > 0 && cores != 1 && cores != 2 && cores != 4 && cores != 8) benchmark->Threads(cores);
  benchmark->UseRealTime();
}

BENCHMARK(ToStringItembuf)->Name("ThreadsToString/itembuf")->Apply(ThreadCounts);
BENCHMARK(ToStringHand)->Name("ThreadsToString/hand")->Apply(ThreadCounts);
BENCHMARK(StringOutItembuf)->Name("ThreadsStringOut/itembuf")->Apply(ThreadCounts);
BENCHMARK(ToStringHand)->Name("ThreadsStringOut/hand")->Apply(ThreadCounts);
BENCHMARK(ChannelItembuf)->Name("ThreadsChannel/itembuf")->Apply(ThreadCounts);
BENCHMARK(ChannelHand)->Name("ThreadsChannel/hand")->Apply(ThreadCounts);

}  // namespace
}  // namespace itembuf::bench
