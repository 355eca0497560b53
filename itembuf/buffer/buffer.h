// SPDX-License-Identifier: MIT
/// @file
/// The queue-and-stack buffer of item references: itembuf::TBuffer.

/// @class itembuf::TBuffer
/// TBuffer: a singly linked list of item references that is at once a FIFO queue (Put + Get)
/// and a stack (Push + Pop), and is itself an item (it prints, clones and nests).
///
/// Ownership: the buffer owns its nodes and nothing else. It never creates the items it holds
/// and releases them only in Clear(); Get/Pop hand the reference back, and destroying the
/// buffer detaches its items. Two traps follow from it:
///   - Clone() is shallow: the copy shares the items. At most one of a buffer and its clones
///     may Clear() them (this is not guarded); the others must be emptied with DetachAll() or
///     freed. A clone is not equal to its source under Compare: a buffer equals only itself.
///   - Clear() of a buffer that holds another buffer frees the inner buffer object, whose
///     destructor only detaches: the inner buffer's own items stay alive, and their owner must
///     free them first.
///
/// Invariants between operations:
///   1. FCount is the number of nodes reachable from FHead.
///   2. FHead, FTail and FCount are nil, nil and 0 together, or none of them is.
///   3. FTail is the last node reachable from FHead; its Next is nil.
///   4. No node holds nil: Put and Push refuse a nil item, and a buffer itself.
///
/// Not checked: a buffer must never hold itself through nested buffers either (Print would not
/// end and Clear would free the buffer while emptying it). Only the direct case is refused,
/// because only it can be found in constant time.
///
/// Allocation failure (EOutOfMemory) never loses an item: Put and Push allocate before they
/// touch the list, and Reverse and Clone leave every item in this buffer.
///
/// Not thread-safe, but for looking: threads may print, iterate and look up one buffer at once
/// while no thread changes it.
///
/// A class derived from TBuffer is a buffer in every way, its print included (Print is final);
/// it may override Compare and Clone.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>

#include "itembuf/buffer/buffer_node.h"
#include "itembuf/items/item.h"
#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/heap.h"

namespace itembuf {

/// What TBuffer::Put and TBuffer::Push take as an owner of an item: an rvalue of a type with
/// get(), the item, and release(), which gives it up (a TOwned<T>, a std::unique_ptr).
template <class TOwner>
concept ItemOwner = !std::is_lvalue_reference_v<TOwner> && requires(TOwner & owner) {
  { owner.get() } -> std::convertible_to<TItem*>;
  owner.release();
};

class ITEMBUF_EXPORT TBuffer : public TItem {
 public:
  /// A new empty buffer, owned by the caller. Raises EOutOfMemory.
  [[nodiscard]] static TBuffer* Create();
  /// Destroy: DetachAll(), so the items stay alive.
  ~TBuffer() override;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  /// @name The standard container vocabulary of a forward range of item references
  /// Elements are `const TItem*` values: `*it` gives the reference itself, so `reference` is
  /// that value rather than a C++ reference. A buffer is not copyable (Clone is its copy).
  /// @{
  using value_type = const TItem*;         ///< an item reference
  using size_type = std::size_t;           ///< size()'s type
  using difference_type = std::ptrdiff_t;  ///< a distance in items
  using reference = const TItem*;          ///< what `*it` gives: the reference, as a value
  using const_reference = const TItem*;    ///< the same
  class const_iterator;
  using iterator = const_iterator;  ///< iteration is read-only
  /// @}

  /// The number of items; constant time.
  [[nodiscard]] std::int32_t Count() const noexcept { return FCount; }
  /// Count() as a standard range's size, so that a buffer is a std::ranges::sized_range;
  /// constant time.
  [[nodiscard]] size_type size() const noexcept { return static_cast<size_type>(FCount); }
  /// Whether the buffer holds no item; constant time.
  [[nodiscard]] bool empty() const noexcept { return FCount == 0; }

  /// Appends `AItem` at the back; constant time, one node allocated. Returns false, and changes
  /// nothing, when `AItem` is nil or this buffer. Raises EOutOfMemory with the buffer unchanged,
  /// also when the buffer already holds 2^31 - 1 items, the most FCount can count.
  inline bool Put(TItem* AItem);
  /// Inserts `AItem` at the front; otherwise as Put.
  inline bool Push(TItem* AItem);
  /// Put of the item that `owner` owns, such as a TOwned<T>: the owner gives the item up only
  /// once it is in the buffer. When Put refuses it (nil, or this buffer) or raises
  /// EOutOfMemory, the owner still holds it, and frees it. The buffer does not own it either
  /// way: Clear, or whoever takes it out, frees it. `queue->Put(TOwned<>(TItemNum::Create(7)))`.
  template <ItemOwner TOwner>
  bool Put(TOwner&& owner) {
    if (!Put(static_cast<TItem*>(owner.get()))) return false;
    (void)owner.release();
    return true;
  }
  /// Push of the item that `owner` owns; otherwise as Put of an owner.
  template <ItemOwner TOwner>
  bool Push(TOwner&& owner) {
    if (!Push(static_cast<TItem*>(owner.get()))) return false;
    (void)owner.release();
    return true;
  }
  /// Takes out the front item and returns it (the caller holds it now); nil when empty.
  /// Constant time, one node released.
  [[nodiscard]] inline TItem* Get() noexcept;
  /// The same as Get, named for stack use.
  [[nodiscard]] TItem* Pop() noexcept { return Get(); }
  /// The item at 1-based position N without removing it; nil when N < 1 or N > Count().
  /// Walks N - 1 links.
  [[nodiscard]] TItem* ItemAt(std::int32_t N) const noexcept;

  /// Takes out every item, and frees each when `FreeItems`. Linear.
  void RemoveAll(bool FreeItems) noexcept;
  /// RemoveAll(true): empties the buffer and frees every item it held. A nested buffer is freed
  /// but not cleared: its items stay alive.
  void Clear() noexcept { RemoveAll(true); }
  /// RemoveAll(false): empties the buffer and leaves every item alive.
  void DetachAll() noexcept { RemoveAll(false); }

  /// Whether invariants 1 to 4 hold; walks the list, at most Count() + 1 links. For tests and
  /// debugging: every operation keeps them.
  [[nodiscard]] bool InvariantsHold() const noexcept;

  /// Reverses the order of the items through a temporary buffer: 2n nodes allocated, 2n
  /// released, one temporary buffer. On EOutOfMemory every item is still here, in the old
  /// order or the reversed one.
  void Reverse();

  /// A new buffer holding the same items in the same order, owned by the caller; no item is
  /// copied. Rotates this buffer once round: 2n nodes allocated, n released, and the order
  /// here is unchanged afterwards, also on EOutOfMemory. Not const: every node is renewed, so
  /// iterators into this buffer are invalidated.
  [[nodiscard]] TBuffer* Clone() override;
  /// "(" and a line end, each item's own Print, then ") BufCount= N" and a line end; each of
  /// the two lines is one checked write statement. Writes to no object it prints, so an item's
  /// own Print may look at anything, and threads may print one buffer to channels of their own
  /// at once. Any depth of nesting prints in constant stack, a nested buffer of a derived class
  /// included; beyond 32 levels of nested buffers the way back is kept on the heap, so a deeper
  /// print can raise EOutOfMemory. Final, so that every buffer prints so: a derived kind may
  /// override Compare and Clone, not Print.
  void Print(TTextOut& F) const final;
  // Compare is TItem's: a buffer is equal only to itself, and incomparable with its clone.

  /// Read-only forward iteration over the items, front to back: a std::forward_iterator, so
  /// that standard algorithms work on a buffer. `*it` is the item reference, a value, so the
  /// C++17 category is input iterator; `it->` reaches that reference. Any change of the buffer
  /// but through its items invalidates iterators.
  class const_iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;  ///< C++20: a forward iterator
    using iterator_category = std::input_iterator_tag;   ///< C++17: *it is a value
    using value_type = const TItem*;                     ///< an item reference
    using difference_type = std::ptrdiff_t;              ///< a distance in items
    using pointer = const value_type*;                   ///< what operator-> gives
    using reference = value_type;                        ///< what operator* gives

    /// The end position.
    const_iterator() noexcept = default;
    /// The item reference here. REQUIRES: not end().
    reference operator*() const noexcept {
      ITEMBUF_ASSERT(FNode != nullptr);
      return FNode->Item;
    }
    /// The item reference here, to reach through. REQUIRES: not end().
    pointer operator->() const noexcept {
      ITEMBUF_ASSERT(FNode != nullptr);
      return &FNode->Item;
    }
    /// Steps to the next item. REQUIRES: not end().
    const_iterator& operator++() noexcept {
      ITEMBUF_ASSERT(FNode != nullptr);
      FNode = FNode->Next;
      return *this;
    }
    /// Steps to the next item and returns where it was. REQUIRES: not end().
    const_iterator operator++(int) noexcept {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    /// Whether both are at the same position.
    bool operator==(const const_iterator&) const noexcept = default;

   private:
    friend class TBuffer;
    explicit const_iterator(const TBufferNode* node) noexcept : FNode(node) {}
    const TBufferNode* FNode = nullptr;
  };
  /// The first item's position; end() when the buffer is empty.
  [[nodiscard]] const_iterator begin() const noexcept { return const_iterator(FHead); }
  /// The position after the last item.
  [[nodiscard]] const_iterator end() const noexcept { return {}; }

 protected:
  TBuffer() noexcept = default;

 private:
  /// Print's own two lines, each one checked write statement.
  static void PrintOpening(TTextOut& F);
  static void PrintClosing(TTextOut& F, std::int32_t count);

  /// Put's and Push's first steps: nil when `AItem` is refused (nil, or this buffer); otherwise
  /// a new node holding it, counted already, for the caller to link at once. Raises
  /// EOutOfMemory, with the buffer unchanged, when the heap or the count cannot take one more.
  inline TBufferNode* NewNodeFor(TItem* AItem);
  /// FCount cannot count one more: releases the new, unlinked node and raises EOutOfMemory.
  [[noreturn]] ITEMBUF_NOINLINE ITEMBUF_COLD static void RaiseFull(TBufferNode* node);
  /// A node holding `item`; its Next is the caller's to set. Stored field by field, which
  /// compilers turn into two plain stores.
  static TBufferNode* NewNode(TItem* item) {
    auto* node = static_cast<TBufferNode*>(GetMem(sizeof(TBufferNode)));
    node->Item = item;
    return node;
  }

  /// Clone's and Reverse's recovery: relink nodes without allocating.
  void RotateNodesLeft(std::int32_t k) noexcept;
  void ReverseNodes() noexcept;
  void SpliceFront(TBuffer& other) noexcept;
  void SpliceBack(TBuffer& other) noexcept;

  std::int32_t FCount = 0;
  TBufferNode* FHead = nullptr;
  TBufferNode* FTail = nullptr;
};

// The constant-time operations are inline: a call costs more than they do. Their rare ways
// (nil, a full count, an exhausted heap) are calls.

inline TBufferNode* TBuffer::NewNodeFor(TItem* AItem) {
  if (AItem == nullptr || AItem == this) [[unlikely]] {
    return nullptr;
  }
  TBufferNode* node = NewNode(AItem);
  // Counted in place, modulo 2^32, so that the count's own sign is the check: one addition to
  // memory where a comparison before it, and a store after, took four instructions. A full
  // count is put back before the node goes. Parenthesised: a program's function-like max macro
  // (<windows.h> without NOMINMAX) stays out.
  FCount = static_cast<std::int32_t>(static_cast<std::uint32_t>(FCount) + 1U);
  if (FCount < 0) [[unlikely]] {
    FCount = (std::numeric_limits<std::int32_t>::max)();
    RaiseFull(node);
  }
  return node;
}

inline bool TBuffer::Put(TItem* AItem) {
  TBufferNode* node = NewNodeFor(AItem);
  if (node == nullptr) return false;
  node->Next = nullptr;
  if (FTail != nullptr) FTail->Next = node;
  FTail = node;
  if (FHead == nullptr) FHead = node;
  return true;
}

inline bool TBuffer::Push(TItem* AItem) {
  TBufferNode* node = NewNodeFor(AItem);
  if (node == nullptr) return false;
  TBufferNode* head = FHead;
  node->Next = head;
  FHead = node;
  if (head == nullptr) FTail = node;  // invariant 2: no head, no tail
  return true;
}

inline TItem* TBuffer::Get() noexcept {
  TBufferNode* front = FHead;
  if (front == nullptr) return nullptr;
  TItem* item = front->Item;
  FHead = front->Next;
  FreeMem(front);
  if (--FCount == 0) FTail = nullptr;
  return item;
}

}  // namespace itembuf
