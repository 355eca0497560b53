// SPDX-License-Identifier: MIT
// The buffer driven by random operations beside a std::deque model, compared after every step:
// the fuzz harness's world, fed by a seeded generator on every test run. The printed text is
// compared after every eighth step and after the last: a pipe's round trips are what cost,
// most of all under an emulator.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "itembuf/buffer/tests/buffer_world.h"

namespace itembuf {
namespace {

TEST(BufferModel, RandomOperationsMatchADeque) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int run = 0; run < 40; ++run) {
    std::vector<std::uint8_t> operations(512);
    for (std::uint8_t& each : operations) each = static_cast<std::uint8_t>(byte(random));
    test_kit::TBufferWorld().Run(operations.data(), operations.size(), 8);
  }
}

}  // namespace
}  // namespace itembuf
