// SPDX-License-Identifier: MIT
// The print the benchmarks measure: a buffer of 1000 numbers, and the chunks its Print (and a
// flush) hands to the system, which the baseline writes with write(2) calls of its own.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "itembuf/buffer/buffer.h"
#include "itembuf/items/item_num.h"

namespace itembuf::bench {

inline constexpr std::int32_t kPrintedItems = 1000;

// A buffer of `count` numbers, 0, `step`, 2 * `step` and on, with its items released at the
// end.
struct TNumbers {
  TBuffer* Buffer = TBuffer::Create();
  explicit TNumbers(std::int32_t count = kPrintedItems, std::int32_t step = 1) {
    for (std::int32_t i = 0; i < count; ++i) Buffer->Put(TItemNum::Create(i * step));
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

// A buffer's text made by hand, as a program without the library would: "(" and a line end,
// " " and the number's digits (std::to_chars) for each item, then ") BufCount= N" and a line
// end, appended to one std::string. `lineEnd` is CR LF for the exact bytes, LF for a stream's.
// REQUIRES: every item is a number.
inline std::string HandBuilt(const TBuffer& buffer, std::string_view lineEnd) {
  std::string text = "(";
  text += lineEnd;
  char digits[12];
  for (const TItem* item : buffer) {
    digits[0] = ' ';
    const auto end = std::to_chars(digits + 1, digits + sizeof digits,
                                   static_cast<const TItemNum*>(item)->Value);
    text.append(digits, static_cast<std::size_t>(end.ptr - digits));
  }
  text += ") BufCount= ";
  const auto end = std::to_chars(digits, digits + sizeof digits, buffer.Count());
  text.append(digits, static_cast<std::size_t>(end.ptr - digits));
  text += lineEnd;
  return text;
}

// The same for buffers nested in buffers: a nested buffer's text in its place, the levels
// walked with a stack of its own (as the library walks them, so that depth costs no stack), a
// buffer told from a number by its type. REQUIRES: every item is a number or a buffer.
inline std::string HandBuiltNested(const TBuffer& buffer, std::string_view lineEnd) {
  struct TLevel {
    const TBuffer* Buffer;
    TBuffer::const_iterator Next;
  };
  std::vector<TLevel> path;
  std::string text = "(";
  text += lineEnd;
  const TBuffer* level = &buffer;
  TBuffer::const_iterator next = buffer.begin();
  char digits[12];
  for (;;) {
    if (next == level->end()) {
      text += ") BufCount= ";
      const auto end = std::to_chars(digits, digits + sizeof digits, level->Count());
      text.append(digits, static_cast<std::size_t>(end.ptr - digits));
      text += lineEnd;
      if (path.empty()) return text;
      level = path.back().Buffer;
      next = path.back().Next;
      path.pop_back();
      continue;
    }
    const TItem* item = *next;
    ++next;
    if (typeid(*item) == typeid(TBuffer)) {
      path.push_back({level, next});
      level = static_cast<const TBuffer*>(item);
      next = level->begin();
      text += "(";
      text += lineEnd;
      continue;
    }
    digits[0] = ' ';
    const auto end = std::to_chars(digits + 1, digits + sizeof digits,
                                   static_cast<const TItemNum*>(item)->Value);
    text.append(digits, static_cast<std::size_t>(end.ptr - digits));
  }
}

}  // namespace itembuf::bench
