// SPDX-License-Identifier: MIT
// Printing a buffer through the text channel, and plain write(2) calls that send the same chunks
// (the flush rules allow one write per flush, and no more), to /dev/null, a regular file and a
// pipe. Each side is a benchmark of its own, "PrintTARGET/SIDE/1000"; the reporter pairs them
// (ratio_reporter.h). The pipe is read empty between the runs, outside the time: a reader
// woken by every write would measure the scheduler, not the writes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "print_work.h"

namespace itembuf::bench {
namespace {

enum class TTarget { DevNull, File, Pipe };

// Where the prints go: its descriptor, and for a pipe its reading end.
class TSink {
 public:
  explicit TSink(TTarget target) : FTarget(target) {
    if (target == TTarget::DevNull) {
      FFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    } else if (target == TTarget::File) {
      char path[] = "/tmp/itembuf-bench-XXXXXX";
      FFd = ::mkstemp(path);
      ::unlink(path);
    } else {
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) == 0) {
        (void)::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
        (void)::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        FReader = ends[0];
        FFd = ends[1];
      }
    }
  }
  ~TSink() {
    if (FFd >= 0) ::close(FFd);
    if (FReader >= 0) ::close(FReader);
  }
  TSink(const TSink&) = delete;
  TSink& operator=(const TSink&) = delete;
  int Fd() const { return FFd; }
  bool CharDevice() const { return FTarget == TTarget::DevNull; }
  // After each run, the same on both sides: a regular file is rewound so that it does not
  // grow, a pipe read empty outside the time.
  void Settle(benchmark::State& state) const {
    if (FTarget == TTarget::File) ::lseek(FFd, 0, SEEK_SET);
    if (FTarget == TTarget::Pipe) {
      state.PauseTiming();
      char bytes[65536];
      while (::read(FReader, bytes, sizeof bytes) > 0) {
      }
      state.ResumeTiming();
    }
  }

 private:
  TTarget FTarget;
  int FFd = -1;
  int FReader = -1;
};

// Print (and a flush) of a buffer of 1000 numbers.
void PrintItembuf(benchmark::State& state, TTarget target) {
  const TNumbers numbers;
  const TSink sink(target);
  TTextOut out(sink.Fd());
  for (auto _ : state) {
    numbers.Buffer->Print(out);
    out.Flush();
    CheckIO();
    sink.Settle(state);
  }
}

// write(2) calls of the chunks the print hands to the system.
void PrintWrite(benchmark::State& state, TTarget target) {
  const TSink sink(target);
  const std::vector<std::string> chunks = Chunks(sink.CharDevice());
  for (auto _ : state) {
    for (const std::string& chunk : chunks) {
      if (::write(sink.Fd(), chunk.data(), chunk.size()) < 0) state.SkipWithError("write failed");
    }
    sink.Settle(state);
  }
}

BENCHMARK_CAPTURE(PrintItembuf, devnull, TTarget::DevNull)->Name("PrintDevNull/itembuf/1000");
BENCHMARK_CAPTURE(PrintWrite, devnull, TTarget::DevNull)->Name("PrintDevNull/write/1000");
BENCHMARK_CAPTURE(PrintItembuf, file, TTarget::File)->Name("PrintFile/itembuf/1000");
BENCHMARK_CAPTURE(PrintWrite, file, TTarget::File)->Name("PrintFile/write/1000");
BENCHMARK_CAPTURE(PrintItembuf, pipe, TTarget::Pipe)->Name("PrintPipe/itembuf/1000");
BENCHMARK_CAPTURE(PrintWrite, pipe, TTarget::Pipe)->Name("PrintPipe/write/1000");

}  // namespace
}  // namespace itembuf::bench
