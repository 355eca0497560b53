// SPDX-License-Identifier: MIT
#include "itembuf/buffer/buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <ranges>
#include <string>
#include <vector>

#include "itembuf/buffer/tests/buffer_count_access.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/failure.h"
#include "testing/buffer_invariants.h"
#include "testing/capture.h"
#include "testing/compare_case.h"
#include "testing/heap_probe.h"
#include "testing/printers.h"
#include "testing/tracked_item.h"

namespace itembuf {
namespace {

using test_kit::BufferInvariants;
using test_kit::Contents;
using test_kit::Printed;
using test_kit::TTrackedItem;
using TOwnedItem = TOwned<TItem>;

// A buffer and the items it was given, all released by the fixture.
class BufferTest : public ::testing::Test {
 protected:
  // The buffer is emptied and freed before the items, so no node outlives the item it points to.
  // Since DetachAll and Free leave items alone, each entry of Owned is released here exactly once,
  // whether or not the test left it in Buf.
  void TearDown() override {
    EXPECT_TRUE(BufferInvariants(*Buf));
    Buf->DetachAll();
    TItem::Free(Buf);
    for (TItem* item : Owned) TItem::Free(item);
    EXPECT_TRUE(TTrackedItem::Alive().empty()) << "tracked items left alive";
  }
  // Returns the same pointer with its concrete type, so creating, registering and putting an item
  // fit in one expression. An item must be registered once only, as TearDown frees every entry.
  template <class T>
  T* Own(T* item) {
    Owned.push_back(item);
    return item;
  }
  // Fills Buf with A B C 10 20 30.
  void FillSix() {
    // In a test that calls this first, Owned has the same order as Buf: indexes 0 to 2 are the
    // characters and 3 to 5 the numbers. Tests rely on those indexes, for example Owned[3] for 10.
    for (char ch : {'A', 'B', 'C'}) Buf->Put(Own(TItemChar::Create(ch)));
    for (std::int32_t value : {10, 20, 30}) Buf->Put(Own(TItemNum::Create(value)));
  }
  // Needs at least six registered items, since it reads up to begin() + 6. Items registered later
  // are left out, and the pointers become const to match what Contents is compared with.
  std::vector<const TItem*> Owned6() const { return {Owned.begin(), Owned.begin() + 6}; }

  TBuffer* Buf = TBuffer::Create();
  std::vector<TItem*> Owned;
};

TEST_F(BufferTest, GetAndPopOnAnEmptyBufferReturnNil) {
  EXPECT_EQ(Buf->Get(), nullptr);
  EXPECT_EQ(Buf->Pop(), nullptr);
  EXPECT_EQ(Buf->Count(), 0);
  EXPECT_TRUE(BufferInvariants(*Buf));
}

TEST_F(BufferTest, PutAndGetAreFirstInFirstOut) {
  FillSix();
  EXPECT_EQ(Buf->Count(), 6);
  // Six Gets empty the buffer, so the invariants are also checked right after the last node goes,
  // when no node remains.
  for (TItem* expected : std::vector<TItem*>(Owned)) {
    EXPECT_EQ(Buf->Get(), expected);
    EXPECT_TRUE(BufferInvariants(*Buf));
  }
  EXPECT_EQ(Buf->Get(), nullptr);
}

TEST_F(BufferTest, PushAndPopAreLastInFirstOut) {
  TItem* a = Own(TItemChar::Create('A'));
  TItem* b = Own(TItemChar::Create('B'));
  Buf->Push(a);
  Buf->Push(b);
  EXPECT_TRUE(BufferInvariants(*Buf));
  // Pop takes from the front, as Get does; the last-in order comes from Push adding there. Pushing
  // A and then B makes the list B A, so B leaves first.
  EXPECT_EQ(Buf->Pop(), b);
  EXPECT_EQ(Buf->Pop(), a);
}

// A tail left behind by the last Get would make the next Put link into a released node.
TEST_F(BufferTest, TheFirstNodeAfterEmptyingIsHeadAndTail) {
  TItem* a = Own(TItemChar::Create('A'));
  TItem* b = Own(TItemChar::Create('B'));
  for (bool push : {false, true}) {
    // Putting one number and getting it back brings the buffer to empty by removal, which is a
    // different state to reach than a newly created buffer.
    Buf->Put(Own(TItemNum::Create(1)));
    (void)Buf->Get();
    ASSERT_TRUE(BufferInvariants(*Buf));
    push ? Buf->Push(a) : Buf->Put(a);
    ASSERT_TRUE(BufferInvariants(*Buf)) << (push ? "Push" : "Put");
    // This Put shows whether the insertion before it set the tail as well as the head: b must land
    // behind a in both passes.
    Buf->Put(b);
    EXPECT_EQ(Contents(*Buf), (std::vector<const TItem*>{a, b})) << (push ? "Push" : "Put");
    // Drops the nodes but keeps a and b alive, so the second pass can insert the same two items
    // into an empty buffer again.
    Buf->DetachAll();
  }
}

TEST_F(BufferTest, PutAndPushRefuseNilAndChangeNothing) {
  FillSix();
  // Created after FillSix, so that the allocations for the six items and their nodes are not
  // counted.
  test_kit::THeapProbe heap;
  EXPECT_FALSE(Buf->Put(nullptr));
  EXPECT_FALSE(Buf->Push(nullptr));
  EXPECT_EQ(heap.Allocations(), 0);
  EXPECT_EQ(Contents(*Buf), Owned6());
}

// Freeing a buffer releases it and each of its nodes, and none of the items it held.
TEST(BufferFree, ReleasesTheBufferAndItsNodesButNoItem) {
  const TOwnedItem a(TItemNum::Create(1)), b(TItemChar::Create('b'));
  test_kit::THeapProbe heap;
  TBuffer* buffer = TBuffer::Create();
  ASSERT_TRUE(buffer->Put(a.get()) && buffer->Push(b.get()));
  const std::int64_t allocated = heap.Allocations();
  // One allocation for the buffer and one for each of the two nodes. The items were made before
  // the probe and stay with their TOwnedItem holders, which release them when the test ends.
  EXPECT_EQ(allocated, 3);
  TItem::Free(buffer);
  EXPECT_EQ(heap.Releases(), allocated);
}

TEST_F(BufferTest, ItemAtLooksUpByPositionWithoutRemoving) {
  FillSix();
  const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Positions count from 1, so 1 is Owned[0] and 6 is Owned[5]. Zero, negative numbers, the first
  // position past the end and both extremes of the type give nil.
  const struct {
    std::int32_t n;
    const TItem* item;
  } cases[] = {
      {0, nullptr},    {-1, nullptr}, {7, nullptr},  {kMin, nullptr},
      {kMax, nullptr}, {1, Owned[0]}, {4, Owned[3]}, {6, Owned[5]},
  };
  for (const auto& c : cases) EXPECT_EQ(Buf->ItemAt(c.n), c.item) << "ItemAt(" << c.n << ")";
  EXPECT_EQ(Contents(*Buf), Owned6());
}

TEST_F(BufferTest, ReverseTwiceRestoresTheOrder) {
  FillSix();
  Buf->Reverse();
  EXPECT_EQ(Contents(*Buf), (std::vector<const TItem*>(Owned.rbegin(), Owned.rend())));
  EXPECT_TRUE(BufferInvariants(*Buf));
  Buf->Reverse();
  EXPECT_EQ(Contents(*Buf), Owned6());
}

TEST_F(BufferTest, ReverseOfEmptyAndOfOneItem) {
  Buf->Reverse();
  EXPECT_EQ(Buf->Count(), 0);
  TItem* a = Own(TItemChar::Create('A'));
  Buf->Put(a);
  // With one item the head and the tail are the same node, the smallest list that Reverse has to
  // rebuild.
  Buf->Reverse();
  EXPECT_EQ(Contents(*Buf), std::vector<const TItem*>{a});
}

TEST_F(BufferTest, ReverseRenewsEveryNodeThroughOneTemporaryBuffer) {
  FillSix();
  test_kit::THeapProbe heap;
  Buf->Reverse();
  // 13 allocations: six nodes in the temporary buffer, six new nodes in this one, and the
  // temporary buffer itself. The 13 releases are the six nodes from before the probe, the
  // temporary's six and the temporary, so six nodes remain, as at the start.
  EXPECT_EQ(heap.Allocations(), 2 * 6 + 1);
  EXPECT_EQ(heap.Releases(), 2 * 6 + 1);
}

TEST_F(BufferTest, PutOfGetRotatesLeft) {
  FillSix();
  // Get runs before Put because it supplies the argument, so each round moves the front item to
  // the back. The order goes from A B C 10 20 30 to B C 10 20 30 A, then C 10 20 30 A B, then 10
  // 20 30 A B C.
  for (int k = 0; k < 3; ++k) Buf->Put(Buf->Get());
  EXPECT_EQ(Printed(*Buf, true), "(\r\n 10 20 30 A B C) BufCount= 6\r\n");
}

TEST_F(BufferTest, PrintsInItsOwnFormat) {
  EXPECT_EQ(Printed(*Buf, true), "(\r\n) BufCount= 0\r\n");
  Buf->Put(Own(TItemChar::Create('A')));
  Buf->Put(Own(TItemNum::Create(10)));
  EXPECT_EQ(Printed(*Buf, true), "(\r\n A 10) BufCount= 2\r\n");
}

TEST_F(BufferTest, PrintsANestedBufferInTheSameFormat) {
  TBuffer* inner = Own(TBuffer::Create());
  inner->Put(Own(TItemNum::Create(1)));
  inner->Put(Own(TItemNum::Create(2)));
  Buf->Put(Own(TItemChar::Create('A')));
  Buf->Put(inner);
  // The inner buffer counts as one item of the outer, so both counts are 2. It prints with no
  // space before its parenthesis, and its own line end comes before the outer closing parenthesis.
  EXPECT_EQ(Printed(*Buf, true), "(\r\n A(\r\n 1 2) BufCount= 2\r\n) BufCount= 2\r\n");
  inner->DetachAll();
}

TEST_F(BufferTest, ALineEndOnAPipeWaitsForTheNextFlush) {
  Buf->Put(Own(TItemChar::Create('A')));
  // The last line end stays in the channel; each item's own flush sent all before it.
  EXPECT_EQ(Printed(*Buf), "(\r\n A");
}

// A forward iterator may be copied and the range walked again from the copy, which the algorithms
// used in these tests may rely on.
static_assert(std::forward_iterator<TBuffer::const_iterator>);

TEST_F(BufferTest, IteratesFrontToBack) {
  FillSix();
  std::vector<const TItem*> seen;
  for (const TItem* item : *Buf) seen.push_back(item);
  EXPECT_EQ(seen, Owned6());
}

TEST_F(BufferTest, StandardAlgorithmsWorkOnIt) {
  FillSix();
  const auto isNumber = [](const TItem* item) {
    // The cast gives null for an item that is not a TItemNum, so the predicate picks 10, 20 and 30
    // out of the six.
    return dynamic_cast<const TItemNum*>(item) != nullptr;
  };
  EXPECT_EQ(std::distance(Buf->begin(), Buf->end()), 6);
  EXPECT_EQ(std::count_if(Buf->begin(), Buf->end(), isNumber), 3);
  const auto firstNumber = std::find_if(Buf->begin(), Buf->end(), isNumber);
  ASSERT_NE(firstNumber, Buf->end());
  EXPECT_EQ(*firstNumber, Owned[3]);
  // The operator is called by name because the element is itself a pointer, so the usual arrow
  // could not name a member of the item. It yields the address of the stored pointer, hence the
  // dereference.
  EXPECT_EQ(*firstNumber.operator->(), Owned[3]);
  EXPECT_EQ(std::ranges::find(*Buf, Owned[5]), std::next(Buf->begin(), 5));
}

// The range concepts a buffer models, and those it does not: a forward, sized, common range
// of item references, neither random-access nor copyable, whose member types are the
// standard containers' names.
static_assert(std::ranges::sized_range<const TBuffer>);
static_assert(std::ranges::forward_range<const TBuffer>);
// begin and end have the same type, which the iterator-pair algorithms such as std::count_if
// require.
static_assert(std::ranges::common_range<const TBuffer>);
static_assert(!std::ranges::bidirectional_range<const TBuffer>);
static_assert(!std::copyable<TBuffer> && !std::movable<TBuffer>);
static_assert(std::same_as<std::ranges::range_value_t<const TBuffer>, TBuffer::value_type>);
static_assert(std::same_as<std::ranges::range_reference_t<const TBuffer>, TBuffer::reference>);
static_assert(std::same_as<std::ranges::range_size_t<const TBuffer>, TBuffer::size_type>);
static_assert(
    std::same_as<std::ranges::range_difference_t<const TBuffer>, TBuffer::difference_type>);
static_assert(std::same_as<TBuffer::iterator, TBuffer::const_iterator>);
// The reference type is a plain pointer value, so code that iterates can't replace the pointer
// stored in a node.
static_assert(std::same_as<TBuffer::const_reference, const TItem*>);

TEST_F(BufferTest, EmptyAndSizeAreTheCount) {
  EXPECT_TRUE(Buf->empty());
  EXPECT_TRUE(std::ranges::empty(*Buf));
  Buf->Put(Own(TItemChar::Create('A')));
  EXPECT_FALSE(Buf->empty());
  EXPECT_FALSE(std::ranges::empty(*Buf));
  EXPECT_EQ(Buf->size(), 1u);
}

// A standard sized range: its size is the count, and views and range algorithms take it.
TEST_F(BufferTest, IsASizedRangeForViewsAndRangeAlgorithms) {
  EXPECT_EQ(std::ranges::size(*Buf), 0u);
  FillSix();
  EXPECT_EQ(std::ranges::size(*Buf), 6u);
  const auto isNumber = [](const TItem* item) {
    return dynamic_cast<const TItemNum*>(item) != nullptr;
  };
  EXPECT_EQ(std::ranges::count_if(*Buf, isNumber), 3);
  // clang 14 cannot compile libstdc++ 12's views over any range (std::forward_list's neither).
#if !defined(__clang__) || __clang_major__ >= 15 || defined(_LIBCPP_VERSION)
  std::vector<std::int32_t> values;
  for (const std::int32_t value :
       *Buf | std::views::filter(isNumber) | std::views::transform([](const TItem* item) {
         // The static cast is valid only because the filter comes first in the pipeline and has
         // let through nothing but TItemNum items.
         return static_cast<const TItemNum*>(item)->Value;
       })) {
    values.push_back(value);
  }
  EXPECT_EQ(values, (std::vector<std::int32_t>{10, 20, 30}));
  // Dropping the first four of six items leaves 20 and 30.
  EXPECT_EQ(std::ranges::distance(*Buf | std::views::drop(4)), 2);
#endif
}

TEST(BufferOwnership, DetachingAndDestroyingLeaveItemsAliveAndClearFreesThem) {
  enum class EEnd { DetachAll, RemoveAllFalse, Free, Clear, RemoveAllTrue };
  for (EEnd end :
       {EEnd::DetachAll, EEnd::RemoveAllFalse, EEnd::Free, EEnd::Clear, EEnd::RemoveAllTrue}) {
    TBuffer* buffer = TBuffer::Create();
    TTrackedItem* a = TTrackedItem::Create(1);
    TTrackedItem* b = TTrackedItem::Create(2);
    buffer->Put(a);
    buffer->Put(b);
    // Splits the five ways of ending into two groups: Clear and RemoveAll(true) free the items,
    // the other three only let go of them. The checks and the cleanup below depend on this flag.
    const bool frees = end == EEnd::Clear || end == EEnd::RemoveAllTrue;
    switch (end) {
      case EEnd::DetachAll:
        buffer->DetachAll();
        break;
      case EEnd::RemoveAllFalse:
        buffer->RemoveAll(false);
        break;
      case EEnd::Free:
        TItem::Free(buffer);
        // Keeps the count check and the second Free from touching the released buffer; that later
        // Free then receives null.
        buffer = nullptr;
        break;
      case EEnd::Clear:
        buffer->Clear();
        break;
      case EEnd::RemoveAllTrue:
        buffer->RemoveAll(true);
        break;
    }
    if (buffer != nullptr) {
      EXPECT_EQ(buffer->Count(), 0);
    }
    EXPECT_EQ(TTrackedItem::Alive().size(), frees ? 0u : 2u);
    if (!frees) {
      // Printing reads each item after the buffer has let go of it, which shows more than its
      // presence in the Alive set does.
      EXPECT_EQ(Printed(*a) + Printed(*b), " 1 2");  // alive and usable
    }
    TItem::Free(buffer);
    // In the freeing cases a and b already dangle here, so only the other cases may release them.
    if (!frees) {
      TItem::Free(a);
      TItem::Free(b);
    }
  }
}

TEST(BufferOwnership, ClearOfANestedBufferFreesTheInnerBufferButNotItsItems) {
  TBuffer* outer = TBuffer::Create();
  TBuffer* inner = TBuffer::Create();
  TTrackedItem* item = TTrackedItem::Create(7);
  inner->Put(item);
  outer->Put(inner);
  outer->Put(TTrackedItem::Create(8));
  outer->Clear();  // frees inner (which only detaches) and 8
  EXPECT_EQ(outer->Count(), 0);
  // The inner buffer isn't a tracked item, so the one left alive is item 7: Clear freed 8 and the
  // inner buffer, but did not reach into the inner buffer's own items.
  ASSERT_EQ(TTrackedItem::Alive().size(), 1u);
  EXPECT_TRUE(TTrackedItem::IsAlive(item));
  outer->Clear();  // an empty buffer: nothing to release
  TItem::Free(item);
  TItem::Free(outer);
}

TEST_F(BufferTest, CloneSharesTheItemsInTheSameOrderAndKeepsThisOne) {
  FillSix();
  const std::string before = Printed(*Buf, true);
  test_kit::THeapProbe heap;
  TBuffer* copy = Buf->Clone();
  EXPECT_EQ(heap.Allocations(), 2 * 6 + 1);  // n re-appended, n in the copy, the copy itself
  // The six releases are this buffer's old nodes. Of the 13 allocations, six replace them and
  // seven remain as the copy and its nodes. Because the source is rebuilt during the copy, its
  // order and text are checked too.
  EXPECT_EQ(heap.Releases(), 6);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(BufferInvariants(*copy));
  EXPECT_EQ(Contents(*copy), Owned6());
  EXPECT_EQ(Contents(*Buf), Owned6());
  EXPECT_EQ(Printed(*Buf, true), before);
  EXPECT_EQ(Printed(*copy, true), before);
  EXPECT_EQ(Buf->Compare(copy), crIncomparable);
  EXPECT_EQ(copy->Compare(copy), crEqual);
  TItem::Free(copy);  // detaches: the fixture still frees each item once
}

TEST_F(BufferTest, CloneOfAnEmptyBufferIsEmpty) {
  TBuffer* copy = Buf->Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Count(), 0);
  EXPECT_TRUE(BufferInvariants(*copy));
  // The clone isn't registered with the fixture, so the test has to free it.
  TItem::Free(copy);
}

// A buffer is equal only to itself: not to its clone, not to any leaf, in either direction.
TEST_F(BufferTest, IsEqualOnlyToItself) {
  FillSix();
  TBuffer* copy = Buf->Clone();
  TItem* a = Owned[0];
  TItem* ten = Owned[3];
  const test_kit::TCompareCase cases[] = {
      {"buffer with itself", Buf, Buf, crEqual},
      {"buffer with its clone", Buf, copy, crIncomparable},
      {"buffer with char", Buf, a, crIncomparable},
      {"buffer with nil", Buf, nullptr, crIncomparable},
      {"char with buffer", a, Buf, crIncomparable},
      {"num with buffer", ten, Buf, crIncomparable},
  };
  for (const auto& c : cases) EXPECT_EQ(c.self->Compare(c.other), c.result) << c.name;
  TItem::Free(copy);
}

TEST(BufferCreate, AnExhaustedHeapRaisesOutOfMemory) {
  test_kit::THeapProbe heap;
  heap.FailAll();
  EXPECT_THROW((void)TBuffer::Create(), EOutOfMemory);
  // Exactly one refused request: Create raises at the first failure and does not try again.
  EXPECT_EQ(heap.Refused(), 1);
}

// The constant-time operations touch only the ends of the list: with every node between the
// first and the last made inaccessible, Put, Push, Count and Get still work. A Put that walked
// from the head, or a Count that counted the nodes, would die of the first inaccessible node.
TEST(BufferCostDeathTest, PutPushCountAndGetTouchOnlyTheEndsOfTheList) {
  // qemu-user cannot start the test program again, as the threadsafe style does.
  GTEST_FLAG_SET(death_test_style, ITEMBUF_TEST_UNDER_QEMU ? "fast" : "threadsafe");
  // The body runs in a child process. The items are created before the probe, so the paged blocks
  // are the 64 nodes, and blocks 1 to 62 become inaccessible. Put links behind node 63 and Push in
  // front of node 0, giving 66 items. The first Get returns the pushed items[65], the second
  // items[0] from node 0, and neither may read node 1. _Exit ends the child without running
  // destructors, with status 1 if any result was wrong.
  EXPECT_EXIT(
      {
        std::vector<TItem*> items;
        for (std::int32_t value = 0; value < 66; ++value) items.push_back(TItemNum::Create(value));
        TBuffer* buffer = TBuffer::Create();
        test_kit::THeapProbe heap;
        heap.ServeFromPages();
        for (int i = 0; i < 64; ++i) buffer->Put(items[static_cast<std::size_t>(i)]);
        const std::vector<void*> nodes = heap.PagedBlocks();
        for (std::size_t i = 1; i + 1 < nodes.size(); ++i) heap.Protect(nodes[i]);
        const bool ok = buffer->Put(items[64]) && buffer->Push(items[65]) &&
                        buffer->Count() == 66 && buffer->Get() == items[65] &&
                        buffer->Get() == items[0];
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(BufferLimit, PutAndPushRaiseOutOfMemoryRatherThanCountPastTheLimit) {
  constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
  const TOwnedItem a(TItemNum::Create(1)), b(TItemNum::Create(2));
  TBuffer* buffer = TBuffer::Create();
  buffer->Put(a.get());
  // Sets the count without adding nodes, so the limit can be reached with two real items. The next
  // Put brings it exactly to the largest std::int32_t, which is still allowed.
  test_kit::SetCount(*buffer, kMost - 1);  // as if it held kMost - 1 items
  EXPECT_TRUE(buffer->Put(b.get()));
  EXPECT_EQ(buffer->Count(), kMost);
  {
    // The inner scope limits the probe to the two refused calls. Equal totals hold whether a call
    // refuses before allocating a node or releases the node afterwards.
    test_kit::THeapProbe heap;
    EXPECT_THROW(buffer->Put(a.get()), EOutOfMemory);
    EXPECT_THROW(buffer->Push(a.get()), EOutOfMemory);
    EXPECT_EQ(heap.Releases(), heap.Allocations()) << "a refused node was kept";
  }
  EXPECT_EQ(buffer->Count(), kMost);
  // The count is the size, read, not counted: the two nodes do not say kMost.
  EXPECT_EQ(buffer->size(), static_cast<std::size_t>(kMost));
  EXPECT_FALSE(buffer->empty());
  // The list still holds only the two accepted items, so the refused calls linked nothing.
  EXPECT_EQ(test_kit::Contents(*buffer), (std::vector<const TItem*>{a.get(), b.get()}));
  // Puts back the true number of nodes before the invariants are checked and the buffer is freed.
  test_kit::SetCount(*buffer, 2);
  EXPECT_TRUE(BufferInvariants(*buffer));
  TItem::Free(buffer);
}

}  // namespace
}  // namespace itembuf
