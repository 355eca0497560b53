// SPDX-License-Identifier: MIT
// The buffer's operations and the standard containers doing the same allocations, in time: the
// scenarios of scenarios.h, which bench/instructions.cc counts in instructions. Each side is a
// benchmark of its own, "OPERATION/SIDE/N"; the reporter pairs them (ratio_reporter.h).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <deque>
#include <forward_list>
#include <vector>

#include "c_list.h"
#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_num.h"
#include "list_queue.h"
#include "scenarios.h"

namespace itembuf::bench {
namespace {

static_assert(sizeof(TBufferNode) == 2 * sizeof(void*), "a node is two pointers");

// Number items for a benchmark, released at its end; indexing wraps round.
class TItems {
 public:
  explicit TItems(std::int64_t n) {
    for (std::int64_t i = 0; i < n || i == 0; ++i) {
      FItems.push_back(TItemNum::Create(static_cast<std::int32_t>(i)));
    }
  }
  ~TItems() {
    for (TItem* item : FItems) TItem::Free(item);
  }
  TItems(const TItems&) = delete;
  TItems& operator=(const TItems&) = delete;
  TItem* operator[](std::size_t i) const { return FItems[i % FItems.size()]; }

 private:
  std::vector<TItem*> FItems;
};

// The O(n) fit's input, and the time per item, which stays flat when the cost is linear.
void SetPerItem(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.counters["per_item"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Batches of Add + Take on a container that holds n items: for the lists and the buffer, one
// node allocated and one released per cycle.
template <class TSide>
void CyclesOf(benchmark::State& state) {
  constexpr int kBatch = 1000;
  const TItems items(1);
  TSide side;
  for (std::int64_t i = 0; i < state.range(0); ++i) side.Add(items[0]);
  for (auto _ : state) Cycles(side, items[0], kBatch);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Reverse, and the same 2n allocations and releases on std::forward_list: through a temporary
// list and back.
template <class TContainer>
void ReverseOf(benchmark::State& state) {
  const TItems items(state.range(0));
  TContainer container;
  Fill(container, items, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Reverse(container);
    Escape(container);
  }
  SetPerItem(state);
  DetachAll(container);
}

// The buffer on the stack of the benchmark, as the list is.
struct TOwnBuffer : TBuffer {};

void CloneItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TOwnBuffer buffer;
  Fill(buffer, items, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    TBuffer* copy = Clone(buffer);
    state.PauseTiming();
    TItem::Free(copy);
    state.ResumeTiming();
  }
  SetPerItem(state);
  DetachAll(buffer);
}

void RemoveAllItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TOwnBuffer buffer;
  for (auto _ : state) {
    state.PauseTiming();
    Fill(buffer, items, static_cast<std::size_t>(state.range(0)));
    state.ResumeTiming();
    DetachAll(buffer);
  }
  SetPerItem(state);
}

void ItemAtCountItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TOwnBuffer buffer;
  Fill(buffer, items, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ItemAt(buffer, buffer.Count()));
  SetPerItem(state);
  DetachAll(buffer);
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

BENCHMARK(CyclesOf<TBufferQueue>)->Name("PutGet/itembuf")->Apply(Sizes);
BENCHMARK(CyclesOf<TForwardListQueue>)->Name("PutGet/forward_list")->Apply(Sizes);
BENCHMARK(CyclesOf<TDequeQueue>)->Name("PutGet/deque")->Apply(Sizes);
BENCHMARK(CyclesOf<TCListQueue>)->Name("PutGet/c_list")->Apply(Sizes);
BENCHMARK(CyclesOf<TBufferStack>)->Name("PushPop/itembuf")->Apply(Sizes);
BENCHMARK(CyclesOf<TForwardListStack>)->Name("PushPop/forward_list")->Apply(Sizes);
BENCHMARK(CyclesOf<TDequeStack>)->Name("PushPop/deque")->Apply(Sizes);
BENCHMARK(CyclesOf<TCListStack>)->Name("PushPop/c_list")->Apply(Sizes);
BENCHMARK(ReverseOf<TOwnBuffer>)->Name("Reverse/itembuf")->Apply(Linear);
BENCHMARK(ReverseOf<TListQueue>)->Name("Reverse/forward_list")->Apply(Linear);
BENCHMARK(CloneItembuf)->Name("Clone/itembuf")->Apply(Linear);
BENCHMARK(RemoveAllItembuf)->Name("RemoveAll/itembuf")->Apply(Linear);
BENCHMARK(ItemAtCountItembuf)->Name("ItemAtCount/itembuf")->Apply(Linear);
BENCHMARK(MemoryPerItem)->Name("Memory/itembuf")->Arg(100000)->Iterations(1);

}  // namespace
}  // namespace itembuf::bench
