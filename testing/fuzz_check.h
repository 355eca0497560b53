// SPDX-License-Identifier: MIT
// FUZZ_CHECK: a fuzz harness's assertion. A wrong result aborts with the condition and the
// line, which libFuzzer takes as a finding and the replay run as a failed test. Test-only.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                 \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
