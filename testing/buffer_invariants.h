// What the tests check of a TBuffer from outside: its invariants, with a message that says
// which one broke, and its contents. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "itembuf/buffer/buffer.h"

namespace itembuf::test_kit {

// Head, tail and count agree, and no node holds nil.
inline ::testing::AssertionResult BufferInvariants(const TBuffer& buffer) {
  std::int32_t reachable = 0;
  for (const TItem* item : buffer) {
    if (item == nullptr) return ::testing::AssertionFailure() << "a node holds nil";
    if (++reachable > buffer.Count()) break;
  }
  if (reachable != buffer.Count()) {
    return ::testing::AssertionFailure()
           << "Count() " << buffer.Count() << " but " << reachable << " nodes reachable";
  }
  if (!buffer.InvariantsHold()) {
    return ::testing::AssertionFailure() << "the tail is not the last node";
  }
  return ::testing::AssertionSuccess();
}

// The buffer's items, front to back.
inline std::vector<const TItem*> Contents(const TBuffer& buffer) {
  return std::vector<const TItem*>(buffer.begin(), buffer.end());
}

}  // namespace itembuf::test_kit
