// SPDX-License-Identifier: MIT
#include "itembuf/buffer/buffer.h"

#include <cstddef>
#include <cstring>
#include <typeinfo>

#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "itembuf/items/owned.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
// Runs `repair` when the scope is left before Done(): by an allocation failure thrown part way.
// Where failures are reported where they are raised (under RunProgram, or in a build without
// exceptions) nothing is left, and it never runs.
template <class TRepair>
class TRepairUnlessDone {
 public:
  explicit TRepairUnlessDone(TRepair repair) noexcept : FRepair(repair) {}
  ~TRepairUnlessDone() {
    if (!FDone) FRepair();
  }
  TRepairUnlessDone(const TRepairUnlessDone&) = delete;
  TRepairUnlessDone& operator=(const TRepairUnlessDone&) = delete;
  void Done() noexcept { FDone = true; }

 private:
  TRepair FRepair;
  bool FDone = false;
};
}  // namespace

TBuffer* TBuffer::Create() { return new TBuffer; }

TBuffer::~TBuffer() { DetachAll(); }

// FCount cannot count one more node: as far as the buffer goes, memory is exhausted.
void TBuffer::RaiseFull(TBufferNode* node) {
  FreeMem(node);
  RaiseOutOfMemory(CallSite(ITEMBUF_RETURN_ADDRESS()));
}

TItem* TBuffer::ItemAt(std::int32_t N) const noexcept {
  if (N < 1 || N > FCount) return nullptr;
  // 1 <= N <= FCount, so by invariant 1 every step lands on a node.
  const TBufferNode* node = FHead;
  for (std::int32_t steps = N - 1; steps > 0; --steps) node = node->Next;
  return node->Item;
}

void TBuffer::RemoveAll(bool FreeItems) noexcept {
  if (!FreeItems) {
    // Nothing runs between the releases but the heap, so the nodes can go in one walk: the
    // same effect as taking the items out one by one.
    TBufferNode* node = FHead;
    FHead = FTail = nullptr;
    FCount = 0;
    while (node != nullptr) {
      TBufferNode* next = node->Next;
      FreeMem(node);
      node = next;
    }
    return;
  }
  // Each item is freed while the buffer holds the ones after it, as one Get after another.
  for (std::int32_t left = FCount; left > 0; --left) Free(Get());
}

// Each item is put into its new place before it is taken from its old one, so that an
// allocation failure finds every item in one of the two buffers.
void TBuffer::Reverse() {
  // The temporary buffer only borrows the items: freeing it detaches them.
  const TOwned<TBuffer> temp(Create());
  {
    TRepairUnlessDone putBack([&]() noexcept {
      temp->ReverseNodes();
      SpliceFront(*temp);
    });
    while (FHead != nullptr) {
      temp->Push(FHead->Item);
      (void)Get();  // the item is in temp now: only the node goes
    }
    putBack.Done();
  }
  TRepairUnlessDone putBack([&]() noexcept { SpliceBack(*temp); });
  while (temp->FHead != nullptr) {
    Put(temp->FHead->Item);
    (void)temp->Get();
  }
  putBack.Done();
}

TBuffer* TBuffer::Clone() {
  TOwned<TBuffer> copy(Create());
  const std::int32_t count = FCount;
  std::int32_t rotated = 0;
  TRepairUnlessDone rotateBack([&]() noexcept { RotateNodesLeft(count - rotated); });
  for (; rotated < count; ++rotated) {
    TItem* item = FHead->Item;
    copy->Put(item);
    Put(item);
    (void)Get();  // the item is back at the end: only the node goes
  }
  rotateBack.Done();
  return copy.release();
}

namespace {
// Print's way back up through nested buffers: for each level above the one being printed, the
// buffer and its next node to print. The first levels live in place, so that printing nests
// up to kInPlace deep allocates nothing; deeper paths move to a heap block that doubles.
// NOLINTBEGIN(cppcoreguidelines-pro-type-member-init): FInPlace is written before it is read,
// and zeroing it would cost every print 512 bytes of stores.
class TPrintPath {
 public:
  struct TFrame {
    const TBuffer* Buffer;
    const TBufferNode* Next;
  };

  TPrintPath() noexcept = default;
  ~TPrintPath() {
    if (FFrames != FInPlace) FreeMem(FFrames);
  }
  TPrintPath(const TPrintPath&) = delete;
  TPrintPath& operator=(const TPrintPath&) = delete;

  [[nodiscard]] bool Empty() const noexcept { return FDepth == 0; }
  // Raises EOutOfMemory when the path cannot grow.
  void Push(const TFrame& frame) {
    if (FDepth == FCapacity) Grow();
    FFrames[FDepth++] = frame;
  }
  TFrame Pop() noexcept { return FFrames[--FDepth]; }

 private:
  static constexpr std::size_t kInPlace = 32;

  void Grow() {
    auto* frames = static_cast<TFrame*>(GetMem(2 * FCapacity * sizeof(TFrame)));
    std::memcpy(frames, FFrames, FDepth * sizeof(TFrame));
    if (FFrames != FInPlace) FreeMem(FFrames);
    FFrames = frames;
    FCapacity *= 2;
  }

  TFrame FInPlace[kInPlace];
  TFrame* FFrames = FInPlace;
  std::size_t FDepth = 0;
  std::size_t FCapacity = kInPlace;
};
// NOLINTEND(cppcoreguidelines-pro-type-member-init)

// Which of the items a print meets are buffers, told cheaply: TBuffer itself, and the library's
// own kinds that are not buffers, by their type_info's address (one object each, emitted with
// its class's key function in this library, so the comparison is exact and spares type_info's
// == the name comparison it makes for any other class), and any other class by a dynamic_cast,
// made once for each run of items of that class: the last class found not to be a buffer is
// remembered, so a buffer of numbers pays one compare an item. Were a comparison ever to miss,
// the dynamic_cast would still tell.
class TBufferKinds {
 public:
  const TBuffer* AsBuffer(const TItem& item) noexcept {
    const std::type_info* kind = &typeid(item);
    if (kind == FLastOther) return nullptr;
    // The class was tested just above.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-static-cast-downcast)
    if (kind == &typeid(TBuffer)) return static_cast<const TBuffer*>(&item);
    if (kind == &typeid(TItemNum) || kind == &typeid(TItemChar)) {
      FLastOther = kind;
      return nullptr;
    }
    const auto* buffer = dynamic_cast<const TBuffer*>(&item);
    if (buffer == nullptr) FLastOther = kind;
    return buffer;
  }

 private:
  const std::type_info* FLastOther = nullptr;
};
}  // namespace

void TBuffer::PrintOpening(TTextOut& F) {
  F.WriteStr("(").WriteLn();
  CheckIO();
}

void TBuffer::PrintClosing(TTextOut& F, std::int32_t count) {
  F.WriteStr(") BufCount= ").WriteInt(count).WriteLn();
  CheckIO();
}

// Every buffer, whatever its class (Print is final), prints here, in the same loop, rather
// than by a call of its Print: the output is the same, and the depth of nesting costs heap
// rather than stack. Every other item prints through its own Print.
void TBuffer::Print(TTextOut& F) const {
  TPrintPath path;
  TBufferKinds kinds;
  const TBuffer* buffer = this;
  const TBufferNode* node = FHead;
  PrintOpening(F);
  for (;;) {
    if (node == nullptr) {
      PrintClosing(F, buffer->FCount);
      if (path.Empty()) return;
      const TPrintPath::TFrame up = path.Pop();
      buffer = up.Buffer;
      node = up.Next;
      continue;
    }
    const TItem& item = *node->Item;
    node = node->Next;
    const TBuffer* nested = kinds.AsBuffer(item);
    if (nested == nullptr) {
      item.Print(F);
      continue;
    }
    path.Push({buffer, node});
    buffer = nested;
    node = buffer->FHead;
    PrintOpening(F);
  }
}

bool TBuffer::InvariantsHold() const noexcept {
  std::int32_t reachable = 0;
  const TBufferNode* last = nullptr;
  for (const TBufferNode* node = FHead; node != nullptr; node = node->Next) {
    if (node->Item == nullptr || reachable == FCount) return false;
    last = node;
    ++reachable;
  }
  return reachable == FCount && FTail == last;
}

void TBuffer::RotateNodesLeft(std::int32_t k) noexcept {
  if (FCount < 2 || k % FCount == 0) return;
  TBufferNode* newTail = FHead;
  for (std::int32_t step = 1; step < k % FCount; ++step) newTail = newTail->Next;
  FTail->Next = FHead;
  FHead = newTail->Next;
  FTail = newTail;
  FTail->Next = nullptr;
}

void TBuffer::ReverseNodes() noexcept {
  TBufferNode* reversed = nullptr;
  FTail = FHead;
  while (FHead != nullptr) {
    TBufferNode* next = FHead->Next;
    FHead->Next = reversed;
    reversed = FHead;
    FHead = next;
  }
  FHead = reversed;
}

void TBuffer::SpliceFront(TBuffer& other) noexcept {
  if (other.FHead == nullptr) return;
  other.FTail->Next = FHead;
  FHead = other.FHead;
  if (FTail == nullptr) FTail = other.FTail;
  FCount += other.FCount;
  other.FHead = other.FTail = nullptr;
  other.FCount = 0;
}

void TBuffer::SpliceBack(TBuffer& other) noexcept {
  if (other.FHead == nullptr) return;
  if (FTail != nullptr) {
    FTail->Next = other.FHead;
  } else {
    FHead = other.FHead;
  }
  FTail = other.FTail;
  FCount += other.FCount;
  other.FHead = other.FTail = nullptr;
  other.FCount = 0;
}

}  // namespace itembuf
