// SPDX-License-Identifier: MIT
// The main of every unit test: GoogleTest's, with one more check after each test, that it left
// no I/O error pending for the next one to trip over.
#include <gtest/gtest.h>

#include "itembuf/runtime/io_error.h"

namespace {
class TPendingErrorCheck final : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    const int code = itembuf::PendingIOError();
    EXPECT_EQ(code, 0) << "the test left I/O error " << code << " pending";
    itembuf::ClearIOError();
  }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TPendingErrorCheck);
  return RUN_ALL_TESTS();
}
