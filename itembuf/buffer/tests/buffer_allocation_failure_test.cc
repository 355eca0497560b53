// SPDX-License-Identifier: MIT
// Allocation failure at every point of the buffer's allocating operations: the failure
// propagates as EOutOfMemory and no item is lost, duplicated or released.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/failure.h"
#include "testing/buffer_invariants.h"
#include "testing/heap_probe.h"
#include "testing/tracked_item.h"

namespace itembuf {
namespace {

using test_kit::Contents;
using test_kit::TTrackedItem;
using TItems = std::vector<const TItem*>;

class BufferAllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::int32_t value = 1; value <= 6; ++value) {
      Items.push_back(TTrackedItem::Create(value));
      Buf->Put(Items.back());
    }
    Original = TItems(Items.begin(), Items.end());
    Reversed = TItems(Items.rbegin(), Items.rend());
  }
  void TearDown() override {
    // Every item is in the buffer exactly once: Clear releases each once and leaves none.
    ASSERT_EQ(Buf->Count(), 6);
    Buf->Clear();
    TItem::Free(Buf);
    EXPECT_TRUE(TTrackedItem::Alive().empty());
  }

  TBuffer* Buf = TBuffer::Create();
  std::vector<TItem*> Items;
  TItems Original;
  TItems Reversed;
};

TEST_F(BufferAllocationFailure, PutAndPushLeaveTheBufferAsItWas) {
  TTrackedItem* extra = TTrackedItem::Create(99);
  for (bool push : {false, true}) {
    test_kit::THeapProbe heap;
    heap.FailAllocation(1);
    EXPECT_THROW(push ? Buf->Push(extra) : Buf->Put(extra), EOutOfMemory);
    EXPECT_TRUE(test_kit::BufferInvariants(*Buf));
    EXPECT_EQ(Contents(*Buf), Original);
  }
  TItem::Free(extra);
}

// The way the guides teach filling a buffer outside RunProgram: an owned item given to Put or
// Push stays owned when the node cannot be made, and is freed with its owner; once in the
// buffer, it is the buffer's to hand out or Clear.
TEST_F(BufferAllocationFailure, AnOwnedItemIsFreedWhenItsNodeCannotBeMade) {
  for (bool push : {false, true}) {
    SCOPED_TRACE(push ? "Push" : "Put");
    const TItem* extra = nullptr;
    {
      TOwned<> owned(TTrackedItem::Create(99));
      extra = owned.get();
      test_kit::THeapProbe heap;
      heap.FailAllocation(1);
      EXPECT_THROW(push ? Buf->Push(std::move(owned)) : Buf->Put(std::move(owned)), EOutOfMemory);
      EXPECT_EQ(owned.get(), extra) << "ownership was given up";
    }
    EXPECT_EQ(TTrackedItem::Alive().size(), 6u) << "the refused item leaked";
    EXPECT_EQ(Contents(*Buf), Original);
  }
  // Given up once in the buffer; kept when the buffer refuses it.
  TOwned<> owned(TTrackedItem::Create(7));
  TItem* const seven = owned.get();
  EXPECT_TRUE(Buf->Push(std::move(owned)));
  EXPECT_EQ(owned.get(), nullptr) << "kept though the buffer holds it";
  EXPECT_EQ(Buf->Pop(), seven);
  TItem::Free(seven);
  EXPECT_FALSE(Buf->Put(TOwned<>(nullptr)));
  TOwned<TBuffer> other(TBuffer::Create());
  EXPECT_FALSE(other->Put(std::move(other)));
  EXPECT_NE(other.get(), nullptr);
}

TEST_F(BufferAllocationFailure, ReverseKeepsEveryItemInOneOfTheTwoOrders) {
  int failures = 0;
  for (std::int64_t k = 1;; ++k) {
    const TItems before = Contents(*Buf);
    test_kit::THeapProbe heap;
    heap.FailAllocation(k);
    try {
      Buf->Reverse();
    } catch (const EOutOfMemory&) {
      ++failures;
      ASSERT_TRUE(test_kit::BufferInvariants(*Buf)) << "k = " << k;
      const TItems after = Contents(*Buf);
      ASSERT_TRUE(after == Original || after == Reversed) << "k = " << k;
      continue;
    }
    EXPECT_EQ(heap.Refused(), 0);
    TItems expected(before.rbegin(), before.rend());
    EXPECT_EQ(Contents(*Buf), expected);
    break;
  }
  EXPECT_EQ(failures, 2 * 6 + 1);  // the temporary buffer and each of its 2n nodes
}

TEST_F(BufferAllocationFailure, CloneLeavesThisBufferInItsOrder) {
  int failures = 0;
  for (std::int64_t k = 1;; ++k) {
    test_kit::THeapProbe heap;
    heap.FailAllocation(k);
    TBuffer* copy = nullptr;
    try {
      copy = Buf->Clone();
    } catch (const EOutOfMemory&) {
      ++failures;
      ASSERT_TRUE(test_kit::BufferInvariants(*Buf)) << "k = " << k;
      ASSERT_EQ(Contents(*Buf), Original) << "k = " << k;
      continue;
    }
    EXPECT_EQ(Contents(*copy), Original);
    EXPECT_EQ(Contents(*Buf), Original);
    TItem::Free(copy);
    break;
  }
  EXPECT_EQ(failures, 2 * 6 + 1);  // the copy and each of its 2n nodes
}

}  // namespace
}  // namespace itembuf
