// SPDX-License-Identifier: MIT
// TBufferWorld: a few buffers driven by operations coded as byte pairs (Put, Push, Get, Pop,
// ItemAt, Reverse, Clone, RemoveAll, Clear, DetachAll, nesting), each beside a std::deque
// model, compared after every step (the printed text after every step, or every few steps and
// after the last), and every item released exactly once at the end. The fuzz harness feeds it
// libFuzzer's bytes, the model test a seeded generator's. A wrong result aborts with
// FUZZ_CHECK's message. Test-only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_char.h"
#include "itembuf/items/item_num.h"
#include "testing/capture.h"
#include "testing/fuzz_check.h"

namespace itembuf::test_kit {

using itembuf::TBuffer;
using itembuf::TItem;

inline constexpr int kBuffers = 3;

struct TBufferWorld {
  TBuffer* Buffers[kBuffers] = {};
  std::deque<TItem*> Models[kBuffers];
  std::set<TItem*> Alive;  // every item and buffer not yet freed
  TCapture Capture;        // one pipe for every printed text the checks compare

  TBufferWorld() {
    for (auto& buffer : Buffers) Alive.insert(buffer = TBuffer::Create());
  }
  ~TBufferWorld() {
    for (TBuffer* buffer : Buffers) buffer->DetachAll();
    for (TItem* item : Alive) TItem::Free(item);
  }
  TBufferWorld(const TBufferWorld&) = delete;
  TBufferWorld& operator=(const TBufferWorld&) = delete;

  // Runs the operations of `data`, two bytes each, checking every buffer after each; the
  // printed text after every `printEvery`-th and after the last.
  void Run(const std::uint8_t* data, std::size_t size, std::size_t printEvery = 1) {
    for (std::size_t at = 0; at + 1 < size; at += 2) {
      Step(data[at], data[at + 1]);
      const bool print = (at / 2 + 1) % printEvery == 0 || at + 3 >= size;
      for (int i = 0; i < kBuffers; ++i) Check(i, print);
    }
  }

  std::string Model(const TItem& item) const {
    for (int i = 0; i < kBuffers; ++i) {
      if (&item == Buffers[i]) {
        std::string text = "(\r\n";
        for (const TItem* each : Models[i]) text += Model(*each);
        return text + ") BufCount= " + std::to_string(Models[i].size()) + "\r\n";
      }
    }
    // The leaves the world makes, printed as their kinds print them.
    if (const auto* leaf = dynamic_cast<const itembuf::TItemChar*>(&item)) {
      return std::string(" ") + leaf->Ch;
    }
    return " " + std::to_string(dynamic_cast<const itembuf::TItemNum&>(item).Value);
  }

  // A buffer may hold another only when that one does not hold it back, directly or not.
  bool Reaches(int from, const TItem* target) const {
    for (const TItem* item : Models[from]) {
      if (item == target) return true;
      for (int i = 0; i < kBuffers; ++i) {
        if (item == Buffers[i] && Reaches(i, target)) return true;
      }
    }
    return false;
  }

  void Check(int i, bool print) {
    const TBuffer& buffer = *Buffers[i];
    FUZZ_CHECK(buffer.InvariantsHold());
    FUZZ_CHECK(static_cast<std::size_t>(buffer.Count()) == Models[i].size());
    std::size_t at = 0;
    for (const TItem* item : buffer) FUZZ_CHECK(item == Models[i][at++]);
    if (print) FUZZ_CHECK(Capture.Printed(buffer, true) == Model(buffer));
  }

  // Clear frees what the buffer held; a buffer of the world stays, emptied of nothing.
  void Cleared(int i) {
    for (TItem* item : Models[i]) {
      bool isBuffer = false;
      for (TBuffer* buffer : Buffers) isBuffer = isBuffer || item == buffer;
      FUZZ_CHECK(!isBuffer);  // the harness never clears a buffer holding a buffer
      Alive.erase(item);
    }
    Models[i].clear();
  }

  bool HoldsBuffer(int i) const {
    for (const TItem* item : Models[i]) {
      for (const TBuffer* buffer : Buffers) {
        if (item == buffer) return true;
      }
    }
    return false;
  }

  void Step(std::uint8_t op, std::uint8_t arg) {
    const int i = arg % kBuffers;
    TBuffer& buffer = *Buffers[i];
    std::deque<TItem*>& model = Models[i];
    switch (op % 12) {
      case 0:
      case 1: {  // Put or Push of a new leaf
        TItem* item = arg & 8 ? static_cast<TItem*>(itembuf::TItemChar::Create(char(arg)))
                              : itembuf::TItemNum::Create(arg - 128);
        Alive.insert(item);
        FUZZ_CHECK(op % 12 == 0 ? buffer.Put(item) : buffer.Push(item));
        op % 12 == 0 ? model.push_back(item) : model.push_front(item);
        break;
      }
      case 2: {  // Get or Pop: the caller holds the item now and frees it
        TItem* item = arg & 8 ? buffer.Get() : buffer.Pop();
        FUZZ_CHECK(item == (model.empty() ? nullptr : model.front()));
        if (item == nullptr) break;
        model.pop_front();
        bool isBuffer = false;
        for (TBuffer* each : Buffers) isBuffer = isBuffer || item == each;
        if (!isBuffer) {
          Alive.erase(item);
          TItem::Free(item);
        }
        break;
      }
      case 3: {  // ItemAt, in range and out of it
        const int n = arg / 3 % 12 - 2;
        TItem* expected = n >= 1 && static_cast<std::size_t>(n) <= model.size()
                              ? model[static_cast<std::size_t>(n) - 1]
                              : nullptr;
        FUZZ_CHECK(buffer.ItemAt(n) == expected);
        break;
      }
      case 4:
        buffer.Reverse();
        model = std::deque<TItem*>(model.rbegin(), model.rend());
        break;
      case 5: {  // Clone shares the items; the copy is detached and freed
        TBuffer* copy = buffer.Clone();
        std::size_t at = 0;
        for (const TItem* item : *copy) FUZZ_CHECK(item == model[at++]);
        FUZZ_CHECK(at == model.size());
        copy->DetachAll();
        TItem::Free(copy);
        break;
      }
      case 6:
        buffer.DetachAll();
        for (TItem* item : model) {
          bool isBuffer = false;
          for (TBuffer* each : Buffers) isBuffer = isBuffer || item == each;
          if (!isBuffer) {
            Alive.erase(item);
            TItem::Free(item);
          }
        }
        model.clear();
        break;
      case 7:
        if (HoldsBuffer(i)) break;
        (arg & 8 ? buffer.Clear() : buffer.RemoveAll(true));
        Cleared(i);
        break;
      case 8: {  // nest another buffer, unless that would make a cycle
        const int j = (i + 1 + arg / 3 % (kBuffers - 1)) % kBuffers;
        // At most twice each, so that the printed text stays small.
        if (Reaches(j, &buffer) || std::count(model.begin(), model.end(), Buffers[j]) >= 2) break;
        FUZZ_CHECK(arg & 16 ? buffer.Put(Buffers[j]) : buffer.Push(Buffers[j]));
        arg & 16 ? model.push_back(Buffers[j]) : model.push_front(Buffers[j]);
        break;
      }
      case 9:  // nil and the buffer itself are refused
        FUZZ_CHECK(!buffer.Put(nullptr) && !buffer.Push(&buffer));
        break;
      case 10:  // rotation, as the demonstration does it
        if (TItem* item = buffer.Get()) {
          FUZZ_CHECK(buffer.Put(item));
          model.push_back(model.front());
          model.pop_front();
        }
        break;
      default:
        FUZZ_CHECK(buffer.Compare(&buffer) == itembuf::crEqual);
        break;
    }
  }
};
}  // namespace itembuf::test_kit
