// SPDX-License-Identifier: MIT
// Printing a buffer through the text channel against plain write(2) calls that send the same
// chunks: the flush rules allow one write per flush, and no more.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "compare.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "print_work.h"

namespace itembuf::bench {
namespace {

int OpenTarget(bool file) {
  if (!file) return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  char path[] = "/tmp/itembuf-bench-XXXXXX";
  const int fd = ::mkstemp(path);
  ::unlink(path);
  return fd;
}

// Rewinds a regular file so that it does not grow; the same call on both sides.
void Rewind(int fd, bool file) {
  if (file) ::lseek(fd, 0, SEEK_SET);
}

// Print (and a flush) of a buffer of 1000 numbers against write(2) calls of the same chunks.
void PrintVersusWrite(benchmark::State& state, bool file) {
  const TNumbers numbers;
  const std::vector<std::string> chunks = Chunks(!file);
  const int fd = OpenTarget(file);
  {
    TTextOut out(fd);
    auto print = [&] {
      numbers.Buffer->Print(out);
      out.Flush();
      CheckIO();
      Rewind(fd, file);
    };
    auto write = [&] {
      for (const std::string& chunk : chunks) {
        if (::write(fd, chunk.data(), chunk.size()) < 0) state.SkipWithError("write failed");
      }
      Rewind(fd, file);
    };
    Compare(state, print, write, /*perPair=*/true);
  }
  ::close(fd);
}

BENCHMARK_CAPTURE(PrintVersusWrite, devnull, false)->Name("PrintDevNull/write/1000");
BENCHMARK_CAPTURE(PrintVersusWrite, file, true)->Name("PrintFile/write/1000");

}  // namespace
}  // namespace itembuf::bench
