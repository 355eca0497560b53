// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "itembuf/items/item.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/std_channels.h"
#include "itembuf/runtime/text_out.h"
#include "testing/capture.h"
#include "testing/compare_case.h"
#include "testing/heap_probe.h"
#include "testing/printers.h"
#include "testing/tracked_item.h"

namespace itembuf {
namespace {

using test_kit::Printed;

using TOwnedItem = TOwned<>;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ItemPrint, EachLeafPrintsOneSpaceAndItsDatumAndFlushes) {
  // Each case owns its item, so the whole table is freed when the test ends, also after a failed
  // expectation.
  const struct {
    TOwnedItem item;
    std::string bytes;
  } cases[] = {
      {TOwnedItem(TItemChar::Create('A')), " A"},
      {TOwnedItem(TItemChar::Create(' ')), "  "},
      {TOwnedItem(TItemChar::Create('\xC8')), " \xC8"},  // written as its own byte
      {TOwnedItem(TItemNum::Create(10)), " 10"},
      {TOwnedItem(TItemNum::Create(-7)), " -7"},
      {TOwnedItem(TItemNum::Create(0)), " 0"},
      {TOwnedItem(TItemNum::Create(kMin)), " -2147483648"},
      {TOwnedItem(TItemNum::Create(kMax)), " 2147483647"},
  };
  // Printed() reads the pipe without flushing: what it sees, Print itself flushed.
  for (const auto& c : cases) EXPECT_EQ(Printed(*c.item), c.bytes);
}

// The two items are printed apart and their bytes joined: " A" and " 10" give " A 10" only if
// neither adds a line end or a trailing space.
TEST(ItemPrint, LeavesTheLineOpen) {
  const TOwnedItem a(TItemChar::Create('A'));
  const TOwnedItem ten(TItemNum::Create(10));
  EXPECT_EQ(Printed(*a) + Printed(*ten), " A 10");
}

// Each write-out a channel over memory makes, as one string apiece.
struct TWriteOuts {
  std::vector<std::string> Chunks;
  // Static, with the object passed as self, because the channel takes a plain function and a
  // pointer. The bytes are copied into a string, as the channel reuses its buffer after a
  // write-out; the 0 leaves no error pending, so Print's check passes.
  static int Record(void* self, const char* data, std::size_t size) noexcept {
    static_cast<TWriteOuts*>(self)->Chunks.emplace_back(data, size);
    return 0;
  }
};

// A number prints as F.WriteChar(' ').WriteInt(n).Flush() would, in one call: the same bytes in
// the same write-outs whatever the buffer already holds, a full buffer written out at once.
TEST(ItemPrint, ANumberPrintsAsItsThreeOperationsAtEveryFillOfTheBuffer) {
  for (const std::int32_t value : {0, 7, -1, 12345, kMin, kMax}) {
    const TOwnedItem item(TItemNum::Create(value));
    // The longest text, " -2147483648", is 12 bytes, so from a fill of kBufferSize - 12 on it
    // reaches the end of the buffer, exactly at first and then partway through the number. A fill
    // of kBufferSize itself is left out because a full buffer does not stay full.
    for (std::size_t fill = 0; fill < TTextOut::kBufferSize; ++fill) {
      const std::string before(fill, 'x');
      TWriteOuts printed;
      TWriteOuts expected;
      {
        // Both channels live in this inner scope, so anything their destruction still wrote out
        // would be in Chunks before the comparison. The recorders are declared outside it because
        // the channels keep their addresses.
        TTextOut out(&TWriteOuts::Record, &printed);
        out.WriteStr(before);
        item->Print(out);
        TTextOut model(&TWriteOuts::Record, &expected);
        model.WriteStr(before).WriteChar(' ').WriteInt(value).Flush();
        // Checked while the channel is alive: an empty buffer here is Print's own flush, not the
        // work of the destructor.
        EXPECT_EQ(out.Buffered(), 0U);
      }
      // Comparing the lists of chunks rather than the joined text also catches the right bytes
      // split at the wrong place.
      EXPECT_EQ(printed.Chunks, expected.Chunks) << value << " after " << fill << " bytes";
    }
  }
}

TEST(ItemPrint, ANumberPrintsNothingWhileAnErrorIsPending) {
  const TOwnedItem item(TItemNum::Create(42));
  TWriteOuts printed;
  {
    TTextOut out(&TWriteOuts::Record, &printed);
    // The error is set before Print, whose write and flush then do nothing; its closing CheckIO
    // throws the error and clears it, hence the pending code of 0 afterwards.
    SetIOError(5);
    EXPECT_THROW(item->Print(out), EInOutError);
    EXPECT_EQ(PendingIOError(), 0);
  }
  // Looked at after the channel is gone, so text merely left in the buffer and written out at its
  // end would fail the test too.
  EXPECT_TRUE(printed.Chunks.empty());
}

TEST(ItemNil, ShowPrintsNothingAndFreeReleasesNothing) {
  // Show writes to standard output, so the count of bytes held there is taken first; stray text
  // would change it.
  const std::size_t before = StdOut().Buffered();
  test_kit::THeapProbe heap;
  TItem::Show(nullptr);
  TItem::Free(nullptr);
  EXPECT_EQ(StdOut().Buffered(), before);
  EXPECT_EQ(heap.Releases(), 0);
  EXPECT_EQ(PendingIOError(), 0);
}

TEST(BareItem, IsEqualToItselfOnlyClonesToNilAndCannotPrint) {
  const TOwnedItem bare(TItem::Create());
  const TOwnedItem other(TItem::Create());
  // A bare item has no value to compare, so identity is all that counts: two separate ones are
  // incomparable, not equal.
  EXPECT_EQ(bare->Compare(bare.get()), crEqual);
  EXPECT_EQ(bare->Compare(other.get()), crIncomparable);
  EXPECT_EQ(bare->Compare(nullptr), crIncomparable);
  EXPECT_EQ(bare->Clone(), nullptr);
  // Caught as an exception because this thread is not inside RunProgram; there the failure would
  // be reported and the process ended.
  EXPECT_THROW(Printed(*bare), EAbstractError);
}

static_assert(sizeof(TCompareResult) == 1);
static_assert(crEqual == 0 && crLess == 1 && crGreater == 2 && crIncomparable == 3);

// What a failed comparison in a test shows: the value's name, and a value outside the four
// said to be one.
TEST(CompareResult, ShowsByNameInTestMessages) {
  EXPECT_EQ(::testing::PrintToString(crLess), "crLess");
  EXPECT_EQ(::testing::PrintToString(static_cast<TCompareResult>(9)), "TCompareResult(?)");
}

TEST(ItemCompare, FollowsTheKindsOrder) {
  // a and a2 are separate objects with the same character, so their equality must come from the
  // value and not from the address.
  const TOwnedItem a(TItemChar::Create('A')), a2(TItemChar::Create('A')), b(TItemChar::Create('B'));
  const TOwnedItem z(TItemChar::Create('Z')), lowerA(TItemChar::Create('a'));
  const TOwnedItem lowerZ(TItemChar::Create('z')), high(TItemChar::Create('\xC8'));
  const TOwnedItem minus1(TItemNum::Create(-1)), one(TItemNum::Create(1)),
      one2(TItemNum::Create(1));
  const TOwnedItem max(TItemNum::Create(kMax)), min(TItemNum::Create(kMin));
  const TOwnedItem bare(TItem::Create());
  const TOwnedItem tracked(test_kit::TTrackedItem::Create(1));
  // The codes behind the character rows are A 65, Z 90, a 97, z 122 and \xC8 200; read as signed,
  // the last would be -56 and both of its rows would turn round. Mixed kinds are tried in both
  // directions, since each class has its own Compare.
  const test_kit::TCompareCase cases[] = {
      {"A < B", a.get(), b.get(), crLess},
      {"B > A", b.get(), a.get(), crGreater},
      {"A = other A", a.get(), a2.get(), crEqual},
      {"A = itself", a.get(), a.get(), crEqual},
      {"Z < a, by code", z.get(), lowerA.get(), crLess},
      {"200 > z, unsigned", high.get(), lowerZ.get(), crGreater},
      {"z < 200, unsigned", lowerZ.get(), high.get(), crLess},
      {"-1 < 1, signed", minus1.get(), one.get(), crLess},
      {"max > min", max.get(), min.get(), crGreater},
      {"1 = other 1", one.get(), one2.get(), crEqual},
      {"derived kind counts", one.get(), tracked.get(), crEqual},
      {"char with num", a.get(), one.get(), crIncomparable},
      {"num with char", one.get(), a.get(), crIncomparable},
      {"char with nil", a.get(), nullptr, crIncomparable},
      {"num with nil", one.get(), nullptr, crIncomparable},
      {"num with bare item", one.get(), bare.get(), crIncomparable},
  };
  for (const auto& c : cases) EXPECT_EQ(c.self->Compare(c.other), c.result) << c.name;
}

TEST(ItemClone, MakesANewEqualLeaf) {
  const TOwnedItem leaves[] = {TOwnedItem(TItemChar::Create('\xC8')),
                               TOwnedItem(TItemNum::Create(kMin))};
  for (const TOwnedItem& leaf : leaves) {
    const TOwnedItem copy(leaf->Clone());
    // An ASSERT, as the lines below dereference copy and must not run on nil.
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), leaf.get());
    EXPECT_EQ(copy->Compare(leaf.get()), crEqual);
    // typeid gives the run-time class when applied to a reference to a polymorphic type. The named
    // references keep the call of the smart pointer's operator out of its operand.
    const TItem& copyRef = *copy;
    const TItem& leafRef = *leaf;
    EXPECT_EQ(typeid(copyRef), typeid(leafRef));
    EXPECT_EQ(Printed(*copy), Printed(*leaf));
  }
}

TEST(ItemCreate, AnExhaustedHeapRaisesOutOfMemory) {
  test_kit::THeapProbe heap;
  heap.FailAll();
  EXPECT_THROW((void)TItemChar::Create('A'), EOutOfMemory);
  EXPECT_THROW((void)TItemNum::Create(1), EOutOfMemory);
  // Exactly two refusals: each Create asks the heap once and does not try again after a failure.
  EXPECT_EQ(heap.Refused(), 2);
}

}  // namespace
}  // namespace itembuf
