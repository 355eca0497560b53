// SPDX-License-Identifier: MIT
/// @file
/// The base of every item: itembuf::TItem.

/// @class itembuf::TItem
/// TItem: the base of everything the system stores and prints.
///
/// Items are heap objects: they are made by a kind's static Create(), zero-filled before their
/// constructor runs, and released with TItem::Free(). Whoever creates an item owns it until it
/// frees it; a buffer that holds an item does not own it. An item reference may be nil:
/// TItem::Free and TItem::Show take nullptr and do nothing with it (they are static, so no
/// member is ever called through a null pointer). Items are not copyable; Clone() makes a new
/// one. Single-threaded.
///
/// A bare TItem can be created: it is equal only to itself, clones to nil, and raises
/// EAbstractError when asked to print.
#pragma once

#include <cstddef>
#include <cstring>

#include "itembuf/items/compare_result.h"
#include "itembuf/platform.h"
#include "itembuf/runtime/heap.h"
#include "itembuf/runtime/text_out.h"

namespace itembuf {

class ITEMBUF_EXPORT TItem {
 public:
  /// A bare item. The caller owns it. Raises EOutOfMemory when the heap is exhausted.
  [[nodiscard]] static TItem* Create();

  TItem(const TItem&) = delete;
  TItem& operator=(const TItem&) = delete;

  // Virtual operations, in slot order.

  /// crEqual when `Other` is this very object, crIncomparable otherwise; never fails.
  virtual TCompareResult Compare(const TItem* Other) const noexcept;
  /// A new item of the same kind and datum, owned by the caller; nil for a bare TItem. A leaf's
  /// clone compares crEqual with it; a buffer's clone is shallow and compares crIncomparable
  /// (TBuffer::Clone).
  [[nodiscard]] virtual TItem* Clone();
  /// Writes this item to `F`, then flushes and checks. A bare TItem raises EAbstractError.
  virtual void Print(TTextOut& F) const;
  /// Destroy.
  virtual ~TItem() = default;

  /// Prints `AItem` to standard output, without ending the line; nothing for nil.
  static void Show(const TItem* AItem);
  /// Destroys `AItem` and releases its memory; nothing for nil.
  static void Free(TItem* AItem) noexcept { delete AItem; }

  /// Items come from the system's heap, zero-filled; an exhausted heap raises EOutOfMemory.
  static void* operator new(std::size_t size) {
    void* block = GetMem(size);
    std::memset(block, 0, size);
    return block;
  }
  /// Items go back to the system's heap.
  static void operator delete(void* block) noexcept { FreeMem(block); }
  static void* operator new[](std::size_t) = delete;
  static void operator delete[](void*) = delete;

 protected:
  TItem() noexcept = default;
};

}  // namespace itembuf
