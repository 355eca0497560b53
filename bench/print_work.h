// SPDX-License-Identifier: MIT
// The print the benchmarks measure: a buffer of 1000 numbers, and the chunks its Print (and a
// flush) hands to the system, which the baseline writes with write(2) calls of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_num.h"

namespace itembuf::bench {

inline constexpr std::int32_t kPrintedItems = 1000;

// A buffer of the numbers 0 .. n-1, with its items released at the end.
struct TNumbers {
  TBuffer* Buffer = TBuffer::Create();
  TNumbers() {
    for (std::int32_t i = 0; i < kPrintedItems; ++i) Buffer->Put(TItemNum::Create(i));
  }
  ~TNumbers() {
    Buffer->Clear();
    TItem::Free(Buffer);
  }
  TNumbers(const TNumbers&) = delete;
  TNumbers& operator=(const TNumbers&) = delete;
};

// The chunks the channel hands to the system for one Print (and a flush): on a character
// device every line end flushes; elsewhere "(" CR LF waits for the first item's flush and the
// last line waits for the flush after Print.
inline std::vector<std::string> Chunks(bool charDevice) {
  std::vector<std::string> chunks;
  std::string pending = "(\r\n";
  if (charDevice) {
    chunks.push_back(pending);
    pending.clear();
  }
  for (std::int32_t i = 0; i < kPrintedItems; ++i) {
    chunks.push_back(pending + " " + std::to_string(i));
    pending.clear();
  }
  chunks.push_back(") BufCount= " + std::to_string(kPrintedItems) + "\r\n");
  return chunks;
}

}  // namespace itembuf::bench
