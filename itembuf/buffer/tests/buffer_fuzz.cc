// SPDX-License-Identifier: MIT
// Fuzzes the buffer: arbitrary sequences of its operations on a few buffers, each against a
// std::deque model (TBufferWorld).
#include <cstddef>
#include <cstdint>

#include "itembuf/buffer/tests/buffer_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 512) return 0;
  itembuf::test_kit::TBufferWorld().Run(data, size);
  return 0;
}
