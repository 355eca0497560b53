// SPDX-License-Identifier: MIT
// <itembuf/fmt.h> after function-like min and max macros (min_max_macros_test.cc says why),
// with fmt's own headers first, as a program that includes <windows.h> would have them.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#define min(a, b) ((a) < (b) ? (a) : (b))
#define max(a, b) ((a) > (b) ? (a) : (b))

#include "itembuf/fmt.h"
#include "itembuf/itembuf.h"

namespace itembuf {
namespace {

TEST(MinMaxMacros, TheFmtHeaderCompilesAfterThem) {
  EXPECT_EQ(min(1, 2), 1);  // the macros are in force here
  const TOwned<TItemNum> seven(TItemNum::Create(7));
  EXPECT_EQ(fmt::format("[{:>3}]", *seven), "[  7]");
}

}  // namespace
}  // namespace itembuf
