// SPDX-License-Identifier: MIT
// The buffer's measured scenarios, each written once, over the containers that do the same work:
// the buffer, std::forward_list (kept with a tail for the queue, list_queue.h), the C list
// (c_list.h), and std::deque for the cycles. The time benchmarks (buffer_bench.cc) and the
// instruction counts (instructions.cc) run these same definitions; only the measuring differs.
#pragma once

#include <cstddef>
#include <deque>
#include <forward_list>
#include <iterator>

#include "c_list.h"
#include "itembuf/buffer/buffer.h"
#include "list_queue.h"

namespace itembuf::bench {

// Keeps `value` computed without spending more than the instruction that holds it, and without
// making the compiler store and reload what it keeps in registers around it.
template <class T>
void Keep(T value) {
  asm volatile("" : : "r"(value));
}

// Makes the compiler take `object` as read and written here, so that no store to it is removed
// as dead: a container whose state nothing reads would otherwise lose its work.
template <class T>
void Escape(T& object) {
  asm volatile("" : : "g"(&object) : "memory");
}

// The containers under one cycle: Add puts an item in, Take takes one out.
struct TBufferQueue {
  TBuffer* Buffer = TBuffer::Create();
  TBufferQueue() = default;
  ~TBufferQueue() { TItem::Free(Buffer); }
  TBufferQueue(const TBufferQueue&) = delete;
  TBufferQueue& operator=(const TBufferQueue&) = delete;
  void Add(TItem* item) { Buffer->Put(item); }
  TItem* Take() { return Buffer->Get(); }
};
struct TBufferStack : TBufferQueue {
  void Add(TItem* item) { Buffer->Push(item); }
  TItem* Take() { return Buffer->Pop(); }
};
struct TForwardListQueue : TListQueue {
  void Add(TItem* item) { Put(item); }
  TItem* Take() { return Get(); }
};
struct TForwardListStack {
  std::forward_list<TItem*> List;
  void Add(TItem* item) { List.push_front(item); }
  TItem* Take() {
    TItem* item = List.front();
    List.pop_front();
    return item;
  }
};
struct TDequeQueue {
  std::deque<TItem*> Deque;
  void Add(TItem* item) { Deque.push_back(item); }
  TItem* Take() {
    TItem* item = Deque.front();
    Deque.pop_front();
    return item;
  }
};
struct TDequeStack : TDequeQueue {
  void Add(TItem* item) { Deque.push_front(item); }
};
// The C list, whose operations are calls into another translation unit.
struct TCListQueue {
  CList List{0, nullptr, nullptr};
  TCListQueue() = default;
  ~TCListQueue() { CListRemoveAll(&List, nullptr); }
  TCListQueue(const TCListQueue&) = delete;
  TCListQueue& operator=(const TCListQueue&) = delete;
  void Add(TItem* item) { CListPut(&List, item); }
  TItem* Take() { return static_cast<TItem*>(CListGet(&List)); }
};
struct TCListStack : TCListQueue {
  void Add(TItem* item) { CListPush(&List, item); }
};

// `n` cycles of Add + Take: one node allocated and one released each, for the lists and the
// buffer. The container's state escapes after each operation and the item taken is kept, so
// that every side does all its work.
template <class TSide>
void Cycles(TSide& side, TItem* item, int n) {
  for (int i = 0; i < n; ++i) {
    side.Add(item);
    Escape(side);
    Keep(side.Take());
    Escape(side);
  }
}

// Fills a container with `n` items from `items` (indexable, wrapping or not as it likes).
template <class TItems>
void Fill(TBuffer& buffer, const TItems& items, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) buffer.Put(items[i]);
}
template <class TItems>
void Fill(TListQueue& queue, const TItems& items, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) queue.Put(items[i]);
}
template <class TItems>
void Fill(CList& list, const TItems& items, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) CListPut(&list, items[i]);
}

// Reverse: through a temporary container and back, 2n allocations and 2n releases.
inline void Reverse(TBuffer& buffer) { buffer.Reverse(); }
inline void Reverse(TListQueue& queue) {
  std::forward_list<TItem*> temp;
  while (!queue.List.empty()) temp.push_front(queue.Get());
  while (!temp.empty()) {
    queue.Put(temp.front());
    temp.pop_front();
  }
}
inline void Reverse(CList& list) { CListReverse(&list); }

// A copy sharing the items: this container rotated once round, 2n allocations and n releases.
// The list, which keeps no count, is told its `n`, and fills `copy`, which must be empty.
inline TBuffer* Clone(TBuffer& buffer) { return buffer.Clone(); }
inline void Clone(TListQueue& queue, TListQueue& copy, std::size_t n) {
  for (std::size_t left = n; left > 0; --left) {
    TItem* item = queue.Get();
    queue.Put(item);
    copy.Put(item);
  }
}
inline CList Clone(CList& list) { return CListClone(&list); }

// The item at position `n` (1-based), by walking n - 1 links.
inline TItem* ItemAt(const TBuffer& buffer, int n) { return buffer.ItemAt(n); }
inline TItem* ItemAt(const TListQueue& queue, int n) {
  return *std::next(queue.List.begin(), n - 1);
}
inline TItem* ItemAt(const CList& list, int n) {
  return static_cast<TItem*>(CListItemAt(&list, n));
}

// Takes every item out, leaving them alive.
inline void DetachAll(TBuffer& buffer) { buffer.RemoveAll(false); }
inline void DetachAll(TListQueue& queue) {
  queue.List.clear();
  queue.Tail = queue.List.before_begin();
}
inline void DetachAll(CList& list) { CListRemoveAll(&list, nullptr); }

// Takes every item out and frees it.
inline void Clear(TBuffer& buffer) { buffer.Clear(); }
inline void Clear(TListQueue& queue) {
  while (!queue.List.empty()) {
    TItem::Free(queue.List.front());
    queue.List.pop_front();
  }
  queue.Tail = queue.List.before_begin();
}
inline void Clear(CList& list) {
  CListRemoveAll(&list, [](void* each) { TItem::Free(static_cast<TItem*>(each)); });
}

}  // namespace itembuf::bench
