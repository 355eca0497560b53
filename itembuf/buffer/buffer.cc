#include "itembuf/buffer/buffer.h"

#include <typeinfo>

#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/internal/raise.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

TBuffer* TBuffer::Create() { return new TBuffer; }

TBuffer::~TBuffer() { DetachAll(); }

// FCount cannot count one more node: as far as the buffer goes, memory is exhausted.
void TBuffer::RaiseFull(TBufferNode* node) {
  FreeMem(node);
  detail::RaiseOutOfMemory(CallSite(__builtin_return_address(0)));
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
  for (std::int32_t left = FCount; left > 0; --left) {
    TItem* item = Get();
    if (FreeItems) Free(item);
  }
}

// Each item is put into its new place before it is taken from its old one, so that an
// allocation failure finds every item in one of the two buffers.
void TBuffer::Reverse() {
  // The temporary buffer only borrows the items: freeing it detaches them.
  const TOwned<TBuffer> temp(Create());
  try {
    while (FHead != nullptr) {
      temp->Push(FHead->Item);
      (void)Get();  // the item is in temp now: only the node goes
    }
  } catch (const EOutOfMemory&) {
    temp->ReverseNodes();
    SpliceFront(*temp);
    throw;
  }
  try {
    while (temp->FHead != nullptr) {
      Put(temp->FHead->Item);
      (void)temp->Get();
    }
  } catch (const EOutOfMemory&) {
    SpliceBack(*temp);
    throw;
  }
}

TBuffer* TBuffer::Clone() {
  TOwned<TBuffer> copy(Create());
  const std::int32_t count = FCount;
  std::int32_t rotated = 0;
  try {
    for (; rotated < count; ++rotated) {
      TItem* item = FHead->Item;
      copy->Put(item);
      Put(item);
      (void)Get();  // the item is back at the end: only the node goes
    }
  } catch (const EOutOfMemory&) {
    RotateNodesLeft(count - rotated);
    throw;
  }
  return copy.release();
}

// Print's walk over a buffer and the buffers nested in it, in constant memory. On the way down
// into a nested buffer B, held by node X of buffer P, the way back is kept in B and X: B's tail
// (which the walk finds again at B's last node) holds X, and X's item (which is B) holds P. On
// the way up both are put back. Every statement that can raise runs while the buffers are as
// they were or the walk knows how to put them back, which Restore does.
class TBuffer::TPrintWalk {
 public:
  TPrintWalk(const TBuffer& root, TTextOut& out) noexcept
      : FRoot(root), FOut(out), FBuffer(&root), FNode(root.FHead) {}

  void Run() {
    Open();
    for (;;) {
      if (FNode != nullptr) {
        Step();
        continue;
      }
      Close(*FBuffer);
      if (FBuffer == &FRoot) return;
      Ascend();
    }
  }

  // Back up to the root, putting every buffer on the way back as it was.
  void Restore() noexcept {
    while (FBuffer != &FRoot) {
      for (; FNode != nullptr; FNode = FNode->Next) FLast = FNode;
      Ascend();
    }
  }

 private:
  // TBuffer's type_info is one object (its key function is in this file), so comparing
  // addresses is exact, and spares type_info's name comparison.
  static bool IsPlainBuffer(const TItem& item) noexcept {
    return &typeid(item) == &typeid(TBuffer);
  }

  void Step() {
    TItem* item = FNode->Item;
    if (!IsPlainBuffer(*item)) {
      item->Print(FOut);
      Advance();
      return;
    }
    auto* inner = static_cast<TBuffer*>(item);
    Open();
    Descend(*inner);
  }

  void Advance() noexcept {
    FLast = FNode;
    FNode = FNode->Next;
  }

  void Descend(TBuffer& inner) noexcept {
    inner.FTail = FNode;
    // Only kept here, never written through: the root is the one buffer the walk leaves alone.
    FNode->Item = const_cast<TBuffer*>(FBuffer);
    FBuffer = &inner;
    FNode = inner.FHead;
    FLast = nullptr;
  }

  void Ascend() noexcept {
    auto* inner = const_cast<TBuffer*>(FBuffer);
    TBufferNode* holder = inner->FTail;
    inner->FTail = FLast;
    FBuffer = static_cast<TBuffer*>(holder->Item);
    holder->Item = inner;
    FLast = holder;
    FNode = holder->Next;
  }

  void Open() {
    FOut.WriteStr("(").WriteLn();
    CheckIO();
  }

  void Close(const TBuffer& buffer) {
    FOut.WriteStr(") BufCount= ").WriteInt(buffer.FCount).WriteLn();
    CheckIO();
  }

  const TBuffer& FRoot;
  TTextOut& FOut;
  const TBuffer* FBuffer;        // the buffer being printed
  TBufferNode* FNode;            // its next node to print
  TBufferNode* FLast = nullptr;  // its node printed last
};

void TBuffer::Print(TTextOut& F) const {
  TPrintWalk walk(*this, F);
  try {
    walk.Run();
  } catch (...) {
    walk.Restore();
    throw;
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
