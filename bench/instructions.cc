// SPDX-License-Identifier: MIT
// Instruction counts of the buffer's scenarios (scenarios.h, which bench/buffer_bench.cc times)
// against std::forward_list and an out-of-line C list (c_list.c) doing the same work, each in a
// region of its own that callgrind counts
// (bench/instructions.sh runs this under valgrind and turns the regions into ratios). Printed
// on stdout: each region's name and the units (cycles, items, steps) it ran, so that counts
// become counts per unit.
#include <fcntl.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <forward_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "c_list.h"
#include "itembuf/buffer/buffer.h"
#include "itembuf/fmt.h"
#include "itembuf/format.h"
#include "itembuf/items/item_num.h"
#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "list_queue.h"
#include "print_work.h"
#include "scenarios.h"

namespace {
using itembuf::TBuffer;
using itembuf::TItem;
using itembuf::TItemNum;
using namespace std::string_view_literals;

constexpr int kItems = 1000;
constexpr int kRepeats = 20;

// Counts `body` (run `repeats` times, after one run that is not counted) as region `name` of
// `units` units a run. `prepare` runs before each run, outside the count.
template <class TPrepare, class TBody>
void Region(const char* name, long units, TPrepare prepare, TBody body, int repeats = kRepeats) {
  prepare();
  body();
  for (int i = 0; i < repeats; ++i) {
    prepare();
    CALLGRIND_TOGGLE_COLLECT;
    body();
    CALLGRIND_TOGGLE_COLLECT;
  }
  CALLGRIND_DUMP_STATS_AT(name);
  std::printf("%s %ld\n", name, units * repeats);
}

void Nothing() {}

using namespace itembuf::bench;

std::vector<TItem*> NewItems() {
  std::vector<TItem*> items;
  for (int i = 0; i < kItems; ++i) items.push_back(TItemNum::Create(i));
  return items;
}

// Put + Get and Push + Pop cycles on containers that hold `held` items (kItems, or none).
template <class TSide>
void CycleRegion(const std::string& name, TItem* item, int held) {
  TSide side;
  for (int i = 0; i < held; ++i) side.Add(item);
  Region(name.c_str(), kItems, Nothing, [&] { Cycles(side, item, kItems); });
}

void CycleRegions(TItem* item) {
  for (const int held : {kItems, 0}) {
    const std::string size = held == 0 ? "Empty" : "";
    CycleRegion<TBufferQueue>("PutGet" + size + "/itembuf", item, held);
    CycleRegion<TForwardListQueue>("PutGet" + size + "/forward_list", item, held);
    CycleRegion<TCListQueue>("PutGet" + size + "/c_list", item, held);
    CycleRegion<TBufferStack>("PushPop" + size + "/itembuf", item, held);
    CycleRegion<TForwardListStack>("PushPop" + size + "/forward_list", item, held);
    CycleRegion<TCListStack>("PushPop" + size + "/c_list", item, held);
  }
}

void Linear(TBuffer& buffer, TListQueue& queue, CList& list) {
  Region("Reverse/itembuf", kItems, Nothing, [&] { Reverse(buffer); });
  Region("Reverse/forward_list", kItems, Nothing, [&] { Reverse(queue); });
  Region("Reverse/c_list", kItems, Nothing, [&] { Reverse(list); });

  // Each copy is emptied before the next, outside the count.
  TBuffer* copy = nullptr;
  Region(
      "Clone/itembuf", kItems, [&] { TItem::Free(copy); }, [&] { copy = Clone(buffer); });
  TItem::Free(copy);
  TListQueue listCopy;
  Region(
      "Clone/forward_list", kItems, [&] { DetachAll(listCopy); },
      [&] { Clone(queue, listCopy, kItems); });
  CList cCopy{0, nullptr, nullptr};
  Region(
      "Clone/c_list", kItems, [&] { DetachAll(cCopy); }, [&] { cCopy = Clone(list); });
  DetachAll(cCopy);

  Region("ItemAt/itembuf", kItems - 1, Nothing, [&] { Keep(ItemAt(buffer, kItems)); });
  Region("ItemAt/forward_list", kItems - 1, Nothing, [&] { Keep(ItemAt(queue, kItems)); });
  Region("ItemAt/c_list", kItems - 1, Nothing, [&] { Keep(ItemAt(list, kItems)); });
}

// Emptying a container of kItems items: detaching them (RemoveAll(false)), and freeing them
// too (Clear). The filling is not counted.
template <class TContainer>
void EmptyingRegions(const char* detach, const char* clear, TContainer& container,
                     const std::vector<TItem*>& kept) {
  Region(
      detach, kItems, [&] { Fill(container, kept, kItems); }, [&] { DetachAll(container); });
  std::vector<TItem*> fresh;
  Region(
      clear, kItems,
      [&] {
        fresh = NewItems();
        Fill(container, fresh, kItems);
      },
      [&] { Clear(container); });
}
// Print (and a flush) of 1000 numbers to /dev/null, a character device where every line end
// flushes, against write(2) calls of the same chunks: instructions an item.
void PrintRegions() {
  const TNumbers numbers;
  const std::vector<std::string> chunks = Chunks(/*charDevice=*/true);
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  {
    itembuf::TTextOut out(fd);
    Region("Print/itembuf", kPrintedItems, Nothing, [&] {
      numbers.Buffer->Print(out);
      out.Flush();
      itembuf::CheckIO();
    });
  }
  Region("Print/write", kPrintedItems, Nothing, [&] {
    for (const std::string& chunk : chunks) Keep(::write(fd, chunk.data(), chunk.size()));
  });
  ::close(fd);
}
// The text sinks of format.h and fmt.h against the same text built by hand: ToString against
// the appends; a stream against writing the hand-built text to it; the formatter against
// formatting the hand-built text; a TStringOut opened, printed to and closed against the
// appends. Each for `buffer`, in regions named SINK/SIDE/SHAPE, counted in instructions an item.
template <class THandBuilt>
void SinkRegions(const TBuffer& buffer, const std::string& shape, long items, int repeats,
                 THandBuilt handBuilt) {
  const auto region = [&](const char* sink, const char* side, auto body) {
    Region((std::string(sink) + "/" + side + "/" + shape).c_str(), items, Nothing, body, repeats);
  };
  region("ToString", "itembuf", [&] { Keep(itembuf::ToString(buffer).size()); });
  region("ToString", "to_chars", [&] { Keep(handBuilt(buffer, "\r\n").size()); });
  std::ostringstream stream;
  const auto rewind = [&] { stream.str(std::string()); };
  Region(("Stream/itembuf/" + shape).c_str(), items, rewind,
         [&] {
           stream << buffer;
           Keep(stream.tellp());
         },
         repeats);
  Region(("Stream/to_chars/" + shape).c_str(), items, rewind,
         [&] {
           stream << handBuilt(buffer, "\n");
           Keep(stream.tellp());
         },
         repeats);
  region("Format", "itembuf", [&] { Keep(fmt::format("{}", buffer).size()); });
  region("Format", "to_chars", [&] { Keep(fmt::format("{}", handBuilt(buffer, "\r\n")).size()); });
  region("StringOut", "itembuf", [&] {
    itembuf::TStringOut text;
    buffer.Print(text.Channel());
    text.Channel().Close();
    itembuf::CheckIO();
    Keep(text.Text().size());
  });
  region("StringOut", "to_chars", [&] { Keep(handBuilt(buffer, "\r\n").size()); });
}

// A buffer of `n` numbers, and a buffer nested `depth` deep around one number.
void SinkRegions() {
  for (const std::int32_t n : {1000, 100000, 1000000}) {
    const TNumbers numbers(n);
    SinkRegions(*numbers.Buffer, std::to_string(n), n, n >= 100000 ? 1 : kRepeats, HandBuilt);
  }
  constexpr long kDepth = 10000;
  std::vector<TBuffer*> levels{TBuffer::Create()};
  for (long i = 1; i < kDepth; ++i) {
    levels.push_back(TBuffer::Create());
    levels[levels.size() - 2]->Put(levels.back());
  }
  levels.back()->Put(TItemNum::Create(7));
  SinkRegions(*levels.front(), "nested" + std::to_string(kDepth), kDepth, 2, HandBuiltNested);
  // Innermost first: a buffer's Clear frees what it holds, and an inner buffer only detaches.
  for (auto level = levels.rbegin(); level != levels.rend(); ++level) (*level)->Clear();
  TItem::Free(levels.front());
}
}  // namespace

int main() {
  TItem* item = TItemNum::Create(1);
  const std::vector<TItem*> items = NewItems();
  TBuffer* buffer = TBuffer::Create();
  TListQueue queue;
  CList list{0, nullptr, nullptr};
  Fill(*buffer, items, kItems);
  Fill(queue, items, kItems);
  Fill(list, items, kItems);
  CycleRegions(item);
  Linear(*buffer, queue, list);
  DetachAll(*buffer);
  DetachAll(queue);
  DetachAll(list);
  EmptyingRegions("RemoveAll/itembuf", "Clear/itembuf", *buffer, items);
  EmptyingRegions("RemoveAll/forward_list", "Clear/forward_list", queue, items);
  EmptyingRegions("RemoveAll/c_list", "Clear/c_list", list, items);
  TItem::Free(buffer);
  for (TItem* each : items) TItem::Free(each);
  TItem::Free(item);
  PrintRegions();
  SinkRegions();
  return 0;
}
