// SPDX-License-Identifier: MIT
// What the tests check of a TBuffer from outside: its invariants, as an assertion whose message
// gives the count (InvariantsHold says not which one broke), and its contents. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "itembuf/buffer/buffer.h"

namespace itembuf::test_kit {

// The buffer's invariants (TBuffer::InvariantsHold), as an assertion.
inline ::testing::AssertionResult BufferInvariants(const TBuffer& buffer) {
  if (buffer.InvariantsHold()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the invariants of a buffer whose Count() is " << buffer.Count() << " do not hold";
}

// The buffer's items, front to back.
inline std::vector<const TItem*> Contents(const TBuffer& buffer) {
  return std::vector<const TItem*>(buffer.begin(), buffer.end());
}

}  // namespace itembuf::test_kit
