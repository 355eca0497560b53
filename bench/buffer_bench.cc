// The buffer's operations against standard containers doing the same allocations.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <deque>
#include <forward_list>
#include <vector>

#include "buffer/buffer.h"
#include "items/item_num.h"
#include "runtime/heap.h"

namespace itembuf::bench {
namespace {

static_assert(sizeof(TBufferNode) == 2 * sizeof(void*), "a node is two pointers");

// Items for a benchmark, released at its end.
class TItems {
 public:
  explicit TItems(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) FItems.push_back(TItemNum::Create(static_cast<int>(i)));
    if (FItems.empty()) FItems.push_back(TItemNum::Create(0));
  }
  ~TItems() {
    for (TItem* item : FItems) TItem::Free(item);
  }
  TItems(const TItems&) = delete;
  TItems& operator=(const TItems&) = delete;
  TItem* operator[](std::size_t i) const { return FItems[i % FItems.size()]; }
  std::int64_t Size() const { return static_cast<std::int64_t>(FItems.size()); }

 private:
  std::vector<TItem*> FItems;
};

TBuffer* Filled(const TItems& items, std::int64_t n) {
  TBuffer* buffer = TBuffer::Create();
  for (std::int64_t i = 0; i < n; ++i) buffer->Put(items[static_cast<std::size_t>(i)]);
  return buffer;
}

// A queue on std::forward_list, kept with an iterator to its last element.
struct TListQueue {
  std::forward_list<TItem*> List;
  std::forward_list<TItem*>::iterator Tail = List.before_begin();
  void Put(TItem* item) { Tail = List.insert_after(Tail, item); }
  TItem* Get() {
    TItem* item = List.front();
    List.pop_front();
    if (List.empty()) Tail = List.before_begin();
    return item;
  }
};

// Put + Get on a buffer holding n items: one node allocated and one released per cycle.
void PutGetItembuf(benchmark::State& state) {
  const TItems items(1);
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) {
    buffer->Put(items[0]);
    benchmark::DoNotOptimize(buffer->Get());
  }
  TItem::Free(buffer);
}

void PutGetForwardList(benchmark::State& state) {
  const TItems items(1);
  TListQueue queue;
  for (std::int64_t i = 0; i < state.range(0); ++i) queue.Put(items[0]);
  for (auto _ : state) {
    queue.Put(items[0]);
    benchmark::DoNotOptimize(queue.Get());
  }
}

void PutGetDeque(benchmark::State& state) {
  const TItems items(1);
  std::deque<TItem*> queue(static_cast<std::size_t>(state.range(0)), items[0]);
  for (auto _ : state) {
    queue.push_back(items[0]);
    benchmark::DoNotOptimize(queue.front());
    queue.pop_front();
  }
}

void PushPopItembuf(benchmark::State& state) {
  const TItems items(1);
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) {
    buffer->Push(items[0]);
    benchmark::DoNotOptimize(buffer->Pop());
  }
  TItem::Free(buffer);
}

void PushPopForwardList(benchmark::State& state) {
  const TItems items(1);
  std::forward_list<TItem*> stack(static_cast<std::size_t>(state.range(0)), items[0]);
  for (auto _ : state) {
    stack.push_front(items[0]);
    benchmark::DoNotOptimize(stack.front());
    stack.pop_front();
  }
}

void PushPopDeque(benchmark::State& state) {
  const TItems items(1);
  std::deque<TItem*> stack(static_cast<std::size_t>(state.range(0)), items[0]);
  for (auto _ : state) {
    stack.push_front(items[0]);
    benchmark::DoNotOptimize(stack.front());
    stack.pop_front();
  }
}

void ReverseItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) buffer->Reverse();
  state.SetComplexityN(state.range(0));
  TItem::Free(buffer);
}

// The same 2n allocations and releases: through a temporary list and back.
void ReverseForwardList(benchmark::State& state) {
  const TItems items(state.range(0));
  TListQueue queue;
  for (std::int64_t i = 0; i < state.range(0); ++i) queue.Put(items[static_cast<std::size_t>(i)]);
  for (auto _ : state) {
    std::forward_list<TItem*> temp;
    while (!queue.List.empty()) temp.push_front(queue.Get());
    while (!temp.empty()) {
      queue.Put(temp.front());
      temp.pop_front();
    }
  }
  state.SetComplexityN(state.range(0));
}

void CloneItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) {
    TBuffer* copy = buffer->Clone();
    state.PauseTiming();
    TItem::Free(copy);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  TItem::Free(buffer);
}

void RemoveAllItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = TBuffer::Create();
  for (auto _ : state) {
    state.PauseTiming();
    for (std::int64_t i = 0; i < state.range(0); ++i)
      buffer->Put(items[static_cast<std::size_t>(i)]);
    state.ResumeTiming();
    buffer->RemoveAll(false);
  }
  state.SetComplexityN(state.range(0));
  TItem::Free(buffer);
}

void ItemAtCountItembuf(benchmark::State& state) {
  const TItems items(state.range(0));
  TBuffer* buffer = Filled(items, state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(buffer->ItemAt(buffer->Count()));
  state.SetComplexityN(state.range(0));
  TItem::Free(buffer);
}

// Sums the sizes the heap is asked for.
class TRequestedBytes final : public THeapObserver {
 public:
  bool AllowAllocation(std::size_t size) noexcept override {
    Bytes += static_cast<std::int64_t>(size);
    return true;
  }
  std::int64_t Bytes = 0;
};

// Heap bytes per stored item (its node and the item itself), as requested and as the C heap
// actually spends them, for n items.
void MemoryPerItem(benchmark::State& state) {
  const std::int64_t n = state.range(0);
  double requested = 0, spent = 0;
  for (auto _ : state) {
    TRequestedBytes counter;
    THeapObserver* previous = SetHeapObserver(&counter);
    const std::size_t before = mallinfo2().uordblks;
    TItems items(n);
    TBuffer* buffer = Filled(items, n);
    const std::size_t after = mallinfo2().uordblks;
    SetHeapObserver(previous);
    const std::int64_t bufferBytes = static_cast<std::int64_t>(sizeof(TBuffer));
    requested = static_cast<double>(counter.Bytes - bufferBytes) / static_cast<double>(n);
    spent = static_cast<double>(after - before) / static_cast<double>(n);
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

BENCHMARK(PutGetItembuf)->Name("PutGet/itembuf")->Apply(Sizes);
BENCHMARK(PutGetForwardList)->Name("PutGet/forward_list")->Apply(Sizes);
BENCHMARK(PutGetDeque)->Name("PutGet/deque")->Apply(Sizes);
BENCHMARK(PushPopItembuf)->Name("PushPop/itembuf")->Apply(Sizes);
BENCHMARK(PushPopForwardList)->Name("PushPop/forward_list")->Apply(Sizes);
BENCHMARK(PushPopDeque)->Name("PushPop/deque")->Apply(Sizes);
BENCHMARK(ReverseItembuf)->Name("Reverse/itembuf")->Apply(Linear);
BENCHMARK(ReverseForwardList)->Name("Reverse/forward_list")->Apply(Linear);
BENCHMARK(CloneItembuf)->Name("Clone/itembuf")->Apply(Linear);
BENCHMARK(RemoveAllItembuf)->Name("RemoveAll/itembuf")->Apply(Linear);
BENCHMARK(ItemAtCountItembuf)->Name("ItemAtCount/itembuf")->Apply(Linear);
BENCHMARK(MemoryPerItem)->Name("Memory/itembuf")->Arg(100000)->Iterations(1);

}  // namespace
}  // namespace itembuf::bench
