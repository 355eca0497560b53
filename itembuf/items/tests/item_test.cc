#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/std_channels.h"
#include "testing/capture.h"
#include "testing/heap_probe.h"
#include "testing/tracked_item.h"

namespace itembuf {
namespace {

using testing::Printed;

// Frees an item at the end of a test, whatever happens.
struct TFree {
  void operator()(TItem* item) const noexcept { TItem::Free(item); }
};
using TOwned = std::unique_ptr<TItem, TFree>;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(ItemPrint, EachLeafPrintsOneSpaceAndItsDatumAndFlushes) {
  const struct {
    TOwned item;
    std::string bytes;
  } cases[] = {
      {TOwned(TItemChar::Create('A')), " A"},
      {TOwned(TItemChar::Create(' ')), "  "},
      {TOwned(TItemChar::Create('\xC8')), " \xC8"},  // written as its own byte
      {TOwned(TItemNum::Create(10)), " 10"},
      {TOwned(TItemNum::Create(-7)), " -7"},
      {TOwned(TItemNum::Create(0)), " 0"},
      {TOwned(TItemNum::Create(kMin)), " -2147483648"},
      {TOwned(TItemNum::Create(kMax)), " 2147483647"},
  };
  // Printed() reads the pipe without flushing: what it sees, Print itself flushed.
  for (const auto& c : cases) EXPECT_EQ(Printed(*c.item), c.bytes);
}

TEST(ItemPrint, LeavesTheLineOpen) {
  const TOwned a(TItemChar::Create('A'));
  const TOwned ten(TItemNum::Create(10));
  EXPECT_EQ(Printed(*a) + Printed(*ten), " A 10");
}

TEST(ItemShow, IgnoresNil) {
  const std::size_t before = StdOut().Buffered();
  EXPECT_NO_THROW(TItem::Show(nullptr));
  EXPECT_EQ(StdOut().Buffered(), before);
  EXPECT_NO_THROW(TItem::Free(nullptr));
}

TEST(BareItem, IsEqualToItselfOnlyClonesToNilAndCannotPrint) {
  const TOwned bare(TItem::Create());
  const TOwned other(TItem::Create());
  EXPECT_EQ(bare->Compare(bare.get()), crEqual);
  EXPECT_EQ(bare->Compare(other.get()), crIncomparable);
  EXPECT_EQ(bare->Compare(nullptr), crIncomparable);
  EXPECT_EQ(bare->Clone(), nullptr);
  EXPECT_THROW(Printed(*bare), EAbstractError);
}

TEST(CompareResult, IsOneByteWithFixedValues) {
  static_assert(sizeof(TCompareResult) == 1);
  static_assert(crEqual == 0 && crLess == 1 && crGreater == 2 && crIncomparable == 3);
}

TEST(ItemCompare, FollowsTheKindsOrder) {
  const TOwned a(TItemChar::Create('A')), a2(TItemChar::Create('A')), b(TItemChar::Create('B'));
  const TOwned z(TItemChar::Create('Z')), lowerA(TItemChar::Create('a'));
  const TOwned lowerZ(TItemChar::Create('z')), high(TItemChar::Create('\xC8'));
  const TOwned minus1(TItemNum::Create(-1)), one(TItemNum::Create(1)), one2(TItemNum::Create(1));
  const TOwned max(TItemNum::Create(kMax)), min(TItemNum::Create(kMin));
  const TOwned buffer(TBuffer::Create()), bare(TItem::Create());
  const TOwned tracked(testing::TTrackedItem::Create(1));
  const struct {
    const char* name;
    const TItem* self;
    const TItem* other;
    TCompareResult result;
  } cases[] = {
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
      {"char with buffer", a.get(), buffer.get(), crIncomparable},
      {"num with bare item", one.get(), bare.get(), crIncomparable},
      {"buffer with itself", buffer.get(), buffer.get(), crEqual},
      {"buffer with char", buffer.get(), a.get(), crIncomparable},
  };
  for (const auto& c : cases) EXPECT_EQ(c.self->Compare(c.other), c.result) << c.name;
}

TEST(ItemClone, MakesANewEqualLeaf) {
  const TOwned leaves[] = {TOwned(TItemChar::Create('\xC8')), TOwned(TItemNum::Create(kMin))};
  for (const TOwned& leaf : leaves) {
    const TOwned copy(leaf->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), leaf.get());
    EXPECT_EQ(copy->Compare(leaf.get()), crEqual);
    const TItem& copyRef = *copy;
    const TItem& leafRef = *leaf;
    EXPECT_EQ(typeid(copyRef), typeid(leafRef));
    EXPECT_EQ(Printed(*copy), Printed(*leaf));
  }
}

TEST(ItemCreate, AnExhaustedHeapRaisesOutOfMemory) {
  testing::THeapProbe heap;
  heap.FailAll();
  EXPECT_THROW(TItemChar::Create('A'), EOutOfMemory);
  EXPECT_THROW(TItemNum::Create(1), EOutOfMemory);
  EXPECT_THROW(TBuffer::Create(), EOutOfMemory);
  EXPECT_EQ(heap.Refused(), 3);
}

}  // namespace
}  // namespace itembuf
