// SPDX-License-Identifier: MIT
// Instruction counts of the buffer's operations against std::forward_list and an out-of-line C
// list (c_list.c) doing the same work, each in a region of its own that callgrind counts
// (bench/instructions.sh runs this under valgrind and turns the regions into ratios). Printed
// on stdout: each region's name and the units (cycles, items, steps) it ran, so that counts
// become counts per unit.
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <forward_list>
#include <iterator>
#include <string>
#include <vector>

#include "c_list.h"
#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_num.h"
#include "list_queue.h"

namespace {
using itembuf::TBuffer;
using itembuf::TItem;
using itembuf::TItemNum;

constexpr int kItems = 1000;
constexpr int kRepeats = 20;

// Counts `body` (run kRepeats times, after one run that is not counted) as region `name` of
// `units` units a run. `prepare` runs before each run, outside the count.
template <class TPrepare, class TBody>
void Region(const char* name, long units, TPrepare prepare, TBody body) {
  prepare();
  body();
  for (int i = 0; i < kRepeats; ++i) {
    prepare();
    CALLGRIND_TOGGLE_COLLECT;
    body();
    CALLGRIND_TOGGLE_COLLECT;
  }
  CALLGRIND_DUMP_STATS_AT(name);
  std::printf("%s %ld\n", name, units * kRepeats);
}

void Nothing() {}

// Keeps `value` computed without spending more than the instruction that holds it.
template <class T>
void Escape(T value) {
  asm volatile("" : : "r"(value) : "memory");
}

using itembuf::bench::TListQueue;

std::vector<TItem*> NewItems() {
  std::vector<TItem*> items;
  for (int i = 0; i < kItems; ++i) items.push_back(TItemNum::Create(i));
  return items;
}

// Put + Get and Push + Pop cycles on containers that hold kItems items.
void Cycles(TBuffer& buffer, TListQueue& queue, CList& list, TItem* item) {
  Region("PutGet/itembuf", kItems, Nothing, [&] {
    for (int i = 0; i < kItems; ++i) {
      buffer.Put(item);
      (void)buffer.Get();
    }
  });
  Region("PutGet/forward_list", kItems, Nothing, [&] {
    for (int i = 0; i < kItems; ++i) {
      queue.Put(item);
      (void)queue.Get();
    }
  });
  Region("PutGet/c_list", kItems, Nothing, [&] {
    for (int i = 0; i < kItems; ++i) {
      CListPut(&list, item);
      (void)CListGet(&list);
    }
  });
  Region("PushPop/itembuf", kItems, Nothing, [&] {
    for (int i = 0; i < kItems; ++i) {
      buffer.Push(item);
      (void)buffer.Pop();
    }
  });
  Region("PushPop/forward_list", kItems, Nothing, [&] {
    for (int i = 0; i < kItems; ++i) {
      queue.List.push_front(item);
      queue.List.pop_front();
    }
  });
  Region("PushPop/c_list", kItems, Nothing, [&] {
    for (int i = 0; i < kItems; ++i) {
      CListPush(&list, item);
      (void)CListGet(&list);
    }
  });
}

void Linear(TBuffer& buffer, TListQueue& queue, CList& list) {
  Region("Reverse/itembuf", kItems, Nothing, [&] { buffer.Reverse(); });
  Region("Reverse/forward_list", kItems, Nothing, [&] {
    std::forward_list<TItem*> temp;
    while (!queue.List.empty()) temp.push_front(queue.Get());
    while (!temp.empty()) {
      queue.Put(temp.front());
      temp.pop_front();
    }
  });
  Region("Reverse/c_list", kItems, Nothing, [&] { CListReverse(&list); });

  TBuffer* copy = nullptr;
  Region(
      "Clone/itembuf", kItems, [&] { TItem::Free(copy); }, [&] { copy = buffer.Clone(); });
  TItem::Free(copy);
  TListQueue listCopy;
  Region(
      "Clone/forward_list", kItems, [&] { listCopy.List.clear(); },
      [&] {
        listCopy.Tail = listCopy.List.before_begin();
        for (std::size_t left = kItems; left > 0; --left) {
          TItem* item = queue.Get();
          queue.Put(item);
          listCopy.Put(item);
        }
      });
  CList cCopy{0, nullptr, nullptr};
  Region(
      "Clone/c_list", kItems, [&] { CListRemoveAll(&cCopy, nullptr); },
      [&] { cCopy = CListClone(&list); });
  CListRemoveAll(&cCopy, nullptr);

  Region("ItemAt/itembuf", kItems - 1, Nothing, [&] { Escape(buffer.ItemAt(buffer.Count())); });
  Region("ItemAt/forward_list", kItems - 1, Nothing,
         [&] { Escape(*std::next(queue.List.begin(), kItems - 1)); });
  Region("ItemAt/c_list", kItems - 1, Nothing, [&] { Escape(CListItemAt(&list, list.count)); });
}

// Emptying a container of kItems items: detaching them (RemoveAll(false)), and freeing them
// too (Clear). The filling is not counted.
void Emptying(TItem* item) {
  TBuffer* buffer = TBuffer::Create();
  TListQueue queue;
  CList list{0, nullptr, nullptr};
  Region(
      "RemoveAll/itembuf", kItems,
      [&] {
        for (int i = 0; i < kItems; ++i) buffer->Put(item);
      },
      [&] { buffer->RemoveAll(false); });
  Region(
      "RemoveAll/forward_list", kItems,
      [&] {
        for (int i = 0; i < kItems; ++i) queue.List.push_front(item);
      },
      [&] { queue.List.clear(); });
  Region(
      "RemoveAll/c_list", kItems,
      [&] {
        for (int i = 0; i < kItems; ++i) CListPut(&list, item);
      },
      [&] { CListRemoveAll(&list, nullptr); });

  auto fill = [&](auto put) {
    for (TItem* each : NewItems()) put(each);
  };
  Region(
      "Clear/itembuf", kItems, [&] { fill([&](TItem* each) { buffer->Put(each); }); },
      [&] { buffer->Clear(); });
  Region(
      "Clear/forward_list", kItems,
      [&] { fill([&](TItem* each) { queue.List.push_front(each); }); },
      [&] {
        while (!queue.List.empty()) {
          TItem::Free(queue.List.front());
          queue.List.pop_front();
        }
      });
  Region(
      "Clear/c_list", kItems, [&] { fill([&](TItem* each) { CListPut(&list, each); }); },
      [&] { CListRemoveAll(&list, [](void* each) { TItem::Free(static_cast<TItem*>(each)); }); });
  TItem::Free(buffer);
}
}  // namespace

int main() {
  TItem* item = TItemNum::Create(1);
  const std::vector<TItem*> items = NewItems();
  TBuffer* buffer = TBuffer::Create();
  TListQueue queue;
  CList list{0, nullptr, nullptr};
  for (TItem* each : items) {
    buffer->Put(each);
    queue.Put(each);
    CListPut(&list, each);
  }
  Cycles(*buffer, queue, list, item);
  Linear(*buffer, queue, list);
  Emptying(item);
  CListRemoveAll(&list, nullptr);
  TItem::Free(buffer);
  for (TItem* each : items) TItem::Free(each);
  TItem::Free(item);
  return 0;
}
