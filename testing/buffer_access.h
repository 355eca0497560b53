// A look inside TBuffer for the tests: its invariants, checked from its fields. Test-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "buffer/buffer.h"

namespace itembuf {

struct TBufferTestAccess {
  static const TBufferNode* Head(const TBuffer& buffer) { return buffer.FHead; }
  static const TBufferNode* Tail(const TBuffer& buffer) { return buffer.FTail; }

  // Head, tail and count agree; no node holds nil.
  static ::testing::AssertionResult Invariants(const TBuffer& buffer) {
    std::int32_t reachable = 0;
    const TBufferNode* last = nullptr;
    for (const TBufferNode* node = buffer.FHead; node != nullptr; node = node->Next) {
      if (node->Item == nullptr) return ::testing::AssertionFailure() << "a node holds nil";
      last = node;
      if (++reachable > buffer.FCount) break;
    }
    if (reachable != buffer.FCount) {
      return ::testing::AssertionFailure()
             << "FCount " << buffer.FCount << " but " << reachable << " nodes reachable";
    }
    if (buffer.FTail != last) return ::testing::AssertionFailure() << "FTail is not the last node";
    if (last != nullptr && last->Next != nullptr) {
      return ::testing::AssertionFailure() << "the last node has a Next";
    }
    return ::testing::AssertionSuccess();
  }
};

namespace testing {
// The buffer's items, front to back.
inline std::vector<const TItem*> Contents(const TBuffer& buffer) {
  return std::vector<const TItem*>(buffer.begin(), buffer.end());
}
}  // namespace testing

}  // namespace itembuf
