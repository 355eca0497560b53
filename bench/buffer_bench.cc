// SPDX-License-Identifier: MIT
// The buffer's operations against standard containers doing the same allocations, in time: the
// scenarios of scenarios.h, which bench/instructions.cc counts in instructions.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <deque>
#include <forward_list>
#include <vector>

#include "c_list.h"
#include "compare.h"
#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_num.h"
#include "itembuf/runtime/heap.h"
#include "list_queue.h"
#include "scenarios.h"

namespace itembuf::bench {
namespace {

static_assert(sizeof(TBufferNode) == 2 * sizeof(void*), "a node is two pointers");

// The O(n) fit's input, and the time per item, which stays flat when the cost is linear.
void SetPerItem(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

TBuffer* Filled(const TItems& items, std::int64_t n) {
  TBuffer* buffer = TBuffer::Create();
  for (std::int64_t i = 0; i < n; ++i) buffer->Put(items[i]);
  return buffer;
}

// Batches of Add + Take on two containers each holding n items, head to head: for the lists
// and the buffer, one node allocated and one released per cycle.
template <class TOurs, class TTheirs>
void Cycles(benchmark::State& state) {
  constexpr int kBatch = 1000;
  const TItems items(1);
  TOurs ours;
  TTheirs theirs;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    ours.Add(items[0]);
    theirs.Add(items[0]);
  }
  Compare(
      state, [&] { Cycles(ours, items[0], kBatch); }, [&] { Cycles(theirs, items[0], kBatch); });
}

// Reverse against the same 2n allocations and releases on std::forward_list: through a
// temporary list and back.
void ReverseVersusList(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  TListQueue queue;
  for (std::int64_t i = 0; i < state.range(0); ++i) queue.Put(items[i]);
  Compare(
      state, [&] { Reverse(*buffer); }, [&] { Reverse(queue); });
  TItem::Free(buffer);
}

void ReverseItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) Reverse(*buffer);
  SetPerItem(state);
  TItem::Free(buffer);
}

void CloneItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) {
    TBuffer* copy = Clone(*buffer);
    state.PauseTiming();
    TItem::Free(copy);
    state.ResumeTiming();
  }
  SetPerItem(state);
  TItem::Free(buffer);
}

void RemoveAllItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = TBuffer::Create();
  for (auto _ : state) {
    state.PauseTiming();
    for (std::int64_t i = 0; i < state.range(0); ++i) buffer->Put(items[i]);
    state.ResumeTiming();
    DetachAll(*buffer);
  }
  SetPerItem(state);
  TItem::Free(buffer);
}

void ItemAtCountItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ItemAt(*buffer, buffer->Count()));
  SetPerItem(state);
  TItem::Free(buffer);
}

// Heap bytes per stored item (its node and the item itself), as requested and as the C heap
// actually spends them, over n items. Only Create and Put run inside the measurement.
void MemoryPerItem(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  double requested = 0, spent = 0;
  for (auto _ : state) {
    TBuffer* buffer = TBuffer::Create();
    std::vector<TItem*> items;
    items.reserve(static_cast<std::size_t>(n));
    const std::size_t before = mallinfo2().uordblks;
    for (std::int64_t i = 0; i < n; ++i) {
      items.push_back(TItemNum::Create(static_cast<std::int32_t>(i)));
      buffer->Put(items.back());
    }
    const std::size_t after = mallinfo2().uordblks;
    // What each Create and Put ask the heap for.
    requested = static_cast<double>(sizeof(TItemNum) + sizeof(TBufferNode));
    spent = static_cast<double>(after - before) / static_cast<double>(n);
    buffer->Clear();
    TItem::Free(buffer);
  }
  state.counters["requested_B_per_item"] = requested;
  state.counters["heap_B_per_item"] = spent;
  state.counters["node_B"] = sizeof(TBufferNode);
  state.counters["item_B"] = sizeof(TItemNum);
}

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(1000)->Arg(1000000); }
void Linear(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::oN);
}

BENCHMARK(Cycles<TBufferQueue, TForwardListQueue>)->Name("PutGet/forward_list")->Apply(Sizes);
BENCHMARK(Cycles<TBufferQueue, TDequeQueue>)->Name("PutGet/deque")->Apply(Sizes);
BENCHMARK(Cycles<TBufferQueue, TCListQueue>)->Name("PutGet/c_list")->Apply(Sizes);
BENCHMARK(Cycles<TBufferStack, TForwardListStack>)->Name("PushPop/forward_list")->Apply(Sizes);
BENCHMARK(Cycles<TBufferStack, TDequeStack>)->Name("PushPop/deque")->Apply(Sizes);
BENCHMARK(Cycles<TBufferStack, TCListStack>)->Name("PushPop/c_list")->Apply(Sizes);
BENCHMARK(ReverseVersusList)
    ->Name("Reverse/forward_list")
    ->RangeMultiplier(10)
    ->Range(1000, 1000000);
BENCHMARK(ReverseItembuf)->Name("Reverse/itembuf")->Apply(Linear);
BENCHMARK(CloneItembuf)->Name("Clone/itembuf")->Apply(Linear);
BENCHMARK(RemoveAllItembuf)->Name("RemoveAll/itembuf")->Apply(Linear);
BENCHMARK(ItemAtCountItembuf)->Name("ItemAtCount/itembuf")->Apply(Linear);
BENCHMARK(MemoryPerItem)->Name("Memory/itembuf")->Arg(100000)->Iterations(1);

}  // namespace
}  // namespace itembuf::bench
