// SPDX-License-Identifier: MIT
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "itembuf/runtime/tests/raise_failure_platform.h"

namespace itembuf::test_kit {

namespace {
// The blocks that exhaust the heap stay chained from here.
void* gHeld = nullptr;

bool AtDefault(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL;
}
}  // namespace

// Caps the address space a little above what is mapped now, then allocates until malloc fails.
void ExhaustHeap() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * 4096 + (rlim_t{64} << 20);
  const struct rlimit limit { cap, cap };
  ::setrlimit(RLIMIT_AS, &limit);
  while (void* block = std::malloc(std::size_t{64} << 10)) {
    *static_cast<void**>(block) = gHeld;
    gHeld = block;
  }
}

TEntryState::TEntryState()
    : FSaved((AtDefault(SIGPIPE) ? 1u : 0u) | (AtDefault(SIGXFSZ) ? 2u : 0u)) {}

bool TEntryState::Unchanged() const { return TEntryState().FSaved == FSaved; }

}  // namespace itembuf::test_kit
