// SPDX-License-Identifier: MIT
// Printing nested buffers: the walk that prints them without recursion gives the format of a
// recursive print, at any depth, and leaves every buffer as it was, also when a print fails
// half-way. A buffer cannot be put into itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "testing/buffer_invariants.h"
#include "testing/capture.h"
#include "testing/files.h"
#include "testing/heap_probe.h"

namespace itembuf {
namespace {

using test_kit::BufferInvariants;
using test_kit::Contents;
using test_kit::Printed;

// The format, printed by recursion.
std::string ModelPrint(const TItem& item) {
  const auto* buffer = dynamic_cast<const TBuffer*>(&item);
  if (buffer == nullptr) return Printed(item);
  std::string text = "(\r\n";
  for (const TItem* each : *buffer) text += ModelPrint(*each);
  return text + ") BufCount= " + std::to_string(buffer->Count()) + "\r\n";
}

// A buffer of a class of its own that adds nothing: still a buffer, and printed as one.
class TDerivedBuffer final : public TBuffer {
 public:
  static TDerivedBuffer* Create() { return new TDerivedBuffer; }
};

// Owns every item and buffer of a test; buffers only detach, so each is freed once.
class NestedPrintTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (TBuffer* buffer : Buffers) buffer->DetachAll();
    for (TItem* item : Items) TItem::Free(item);
  }
  TBuffer* NewBuffer(bool derived = false) {
    Buffers.push_back(derived ? TDerivedBuffer::Create() : TBuffer::Create());
    Items.push_back(Buffers.back());
    return Buffers.back();
  }
  TItem* Num(std::int32_t value) { return Items.emplace_back(TItemNum::Create(value)); }
  TItem* Char(char ch) { return Items.emplace_back(TItemChar::Create(ch)); }
  // `depth` buffers, each but the last holding the next, the last holding `innermost`; each
  // level but the first also holds its number first when `numbered`. Every `derivedEvery`-th
  // level is a TDerivedBuffer (none for 0). Returns the outermost.
  TBuffer* Chain(int depth, TItem* innermost, bool numbered = false, int derivedEvery = 0) {
    TBuffer* outer = NewBuffer();
    TBuffer* level = outer;
    for (int i = 1; i < depth; ++i) {
      if (numbered) level->Put(Num(i));
      TBuffer* next = NewBuffer(derivedEvery != 0 && i % derivedEvery == 0);
      level->Put(next);
      level = next;
    }
    level->Put(innermost);
    return outer;
  }

  // Every buffer as it is now, to compare with after a print.
  std::vector<std::vector<const TItem*>> Snapshot() const {
    std::vector<std::vector<const TItem*>> all;
    for (const TBuffer* buffer : Buffers) all.push_back(Contents(*buffer));
    return all;
  }
  void ExpectUnchanged(const std::vector<std::vector<const TItem*>>& before) const {
    EXPECT_EQ(Snapshot(), before);
    for (const TBuffer* buffer : Buffers) EXPECT_TRUE(BufferInvariants(*buffer));
  }

  std::vector<TBuffer*> Buffers;
  std::vector<TItem*> Items;
};

TEST_F(NestedPrintTest, PrintsAsARecursivePrintWouldAndChangesNothing) {
  // root: 'A' (empty) (1 (2 'B') shared) shared 3, where shared = (4 5), held twice.
  TBuffer* root = NewBuffer();
  TBuffer* empty = NewBuffer();
  TBuffer* middle = NewBuffer();
  TBuffer* inner = NewBuffer();
  TBuffer* shared = NewBuffer();
  shared->Put(Num(4));
  shared->Put(Num(5));
  inner->Put(Num(2));
  inner->Put(Char('B'));
  middle->Put(Num(1));
  middle->Put(inner);
  middle->Put(shared);
  for (TItem* item : {Char('A'), static_cast<TItem*>(empty), static_cast<TItem*>(middle),
                      static_cast<TItem*>(shared), Num(3)}) {
    root->Put(item);
  }
  const auto before = Snapshot();
  for (const TBuffer* buffer : {root, empty, middle, inner}) {
    EXPECT_EQ(Printed(*buffer, true), ModelPrint(*buffer));
  }
  EXPECT_EQ(Printed(*root, true),
            "(\r\n A(\r\n) BufCount= 0\r\n(\r\n 1(\r\n 2 B) BufCount= 2\r\n(\r\n 4 5) BufCount= "
            "2\r\n) BufCount= 3\r\n(\r\n 4 5) BufCount= 2\r\n 3) BufCount= 5\r\n");
  ExpectUnchanged(before);
}

// A leaf that fails its print with an I/O error, as a failed write would.
class TFailingItem final : public TItemNum {
 public:
  static TFailingItem* Create() { return new TFailingItem; }
  void Print(TTextOut&) const override {
    SetIOError(5);
    CheckIO();
  }

 private:
  TFailingItem() : TItemNum(0) {}
};

TEST_F(NestedPrintTest, AFailureHalfWayLeavesEveryBufferAsItWas) {
  // root: 1 (2 (3 FAIL 4) 5) 6, failing in each nested position in turn.
  for (int depth = 0; depth < 3; ++depth) {
    SCOPED_TRACE("failing at depth " + std::to_string(depth));
    TBuffer* levels[3] = {NewBuffer(), NewBuffer(), NewBuffer()};
    for (int level = 0; level < 3; ++level) {
      levels[level]->Put(Num(level));
      if (level == depth) levels[level]->Put(Items.emplace_back(TFailingItem::Create()));
      if (level < 2) levels[level]->Put(levels[level + 1]);
      levels[level]->Put(Num(10 + level));
    }
    const auto before = Snapshot();
    EXPECT_THROW((void)Printed(*levels[0]), EInOutError);
    ExpectUnchanged(before);
    EXPECT_EQ(PendingIOError(), 0);
  }
}

// Far deeper than recursion could go in the thread's stack, buffers of a derived class
// included (each level of a recursive print takes hundreds of bytes).
TEST_F(NestedPrintTest, TwoHundredThousandLevelsPrintInConstantStack) {
  constexpr int kDepth = 200000;
  std::string opening, closing;
  for (int i = 0; i < kDepth; ++i) opening += "(\r\n";
  for (int i = 0; i < kDepth; ++i) closing += ") BufCount= 1\r\n";
  for (const int derivedEvery : {0, 1, 2}) {
    SCOPED_TRACE("every " + std::to_string(derivedEvery) + "-th level derived");
    TBuffer* outer = Chain(kDepth, Num(7), /*numbered=*/false, derivedEvery);
    test_kit::TTempPath file("deep.txt");
    TTextOut out;
    out.Open(file.Path().c_str());
    outer->Print(out);
    out.Close();
    ASSERT_EQ(PendingIOError(), 0);
    EXPECT_TRUE(test_kit::ReadFile(file.Path()) == opening + " 7" + closing)
        << "the deep print differs from its format";
  }
  for (const TBuffer* buffer : Buffers) ASSERT_TRUE(BufferInvariants(*buffer));
}

// An item whose own Print looks into a buffer: it writes that buffer's items, as the buffer's
// iterator sees them, between brackets.
class TLookingItem final : public TItemNum {
 public:
  static TLookingItem* Create(const TBuffer* watched) { return new TLookingItem(watched); }
  void Print(TTextOut& F) const override {
    F.WriteStr(" [");
    for (const TItem* item : *FWatched) F.WriteChar(item == this ? '*' : '.');
    F.WriteStr("]").Flush();
    CheckIO();
  }

 private:
  explicit TLookingItem(const TBuffer* watched) : TItemNum(0), FWatched(watched) {}
  const TBuffer* FWatched;
};

TEST_F(NestedPrintTest, AnItemsOwnPrintMayLookIntoTheBuffersBeingPrinted) {
  // root: 1 (2 LOOK) 3, where LOOK walks root and then inner while both are being printed.
  TBuffer* root = NewBuffer();
  TBuffer* inner = NewBuffer();
  inner->Put(Num(2));
  inner->Put(Items.emplace_back(TLookingItem::Create(root)));
  inner->Put(Items.emplace_back(TLookingItem::Create(inner)));
  root->Put(Num(1));
  root->Put(inner);
  root->Put(Num(3));
  const auto before = Snapshot();
  EXPECT_EQ(Printed(*root, true), "(\r\n 1(\r\n 2 [...] [..*]) BufCount= 3\r\n 3) BufCount= 3\r\n");
  ExpectUnchanged(before);
}

TEST_F(NestedPrintTest, ThreadsPrintOneBufferToTheirOwnChannelsAtOnce) {
  // Deep enough for the walk's path to grow onto the heap.
  TBuffer* root = Chain(100, Char('Z'), /*numbered=*/true);
  const std::string expected = ModelPrint(*root);
  std::string printed[4];
  std::vector<std::thread> threads;
  for (std::string& out : printed) {
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round) out = Printed(*root, true);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& out : printed) EXPECT_TRUE(out == expected) << "a print differs";
}

// The walk's way back lives in place for up to 32 levels of buffers nested in the one printed,
// and on the heap beyond: a print that deep allocates nothing, and a deeper one on an exhausted
// heap raises EOutOfMemory with every buffer as it was.
TEST_F(NestedPrintTest, NestingTakesHeapOnlyBeyondThirtyTwoLevels) {
  for (const int depth : {1 + 32, 1 + 33, 100}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    TBuffer* root = Chain(depth, Num(depth));
    const auto before = Snapshot();
    test_kit::THeapProbe heap;
    heap.FailAll();
    if (depth <= 1 + 32) {
      EXPECT_EQ(Printed(*root, true), ModelPrint(*root));
      EXPECT_EQ(heap.Allocations(), 0);
    } else {
      EXPECT_THROW((void)Printed(*root), EOutOfMemory);
      EXPECT_EQ(heap.Allocations(), 1);
    }
    ExpectUnchanged(before);
  }
}

// A print that fails beyond 32 levels releases the heap block of its way back.
TEST_F(NestedPrintTest, AFailureBeyondThirtyTwoLevelsReleasesTheWayBack) {
  TBuffer* root = Chain(100, Items.emplace_back(TFailingItem::Create()));
  const auto before = Snapshot();
  test_kit::THeapProbe heap;
  EXPECT_THROW((void)Printed(*root), EInOutError);
  EXPECT_GT(heap.Allocations(), 0);
  EXPECT_EQ(heap.Releases(), heap.Allocations());
  ExpectUnchanged(before);
  EXPECT_EQ(PendingIOError(), 0);
}

TEST(BufferSelf, PutAndPushRefuseTheBufferItself) {
  std::unique_ptr<TBuffer, void (*)(TBuffer*)> buffer(TBuffer::Create(),
                                                      [](TBuffer* b) { TItem::Free(b); });
  EXPECT_FALSE(buffer->Put(buffer.get()));
  EXPECT_FALSE(buffer->Push(buffer.get()));
  EXPECT_EQ(buffer->Count(), 0);
}

}  // namespace
}  // namespace itembuf
