// SPDX-License-Identifier: MIT
/// @file
/// TOwned: a std::unique_ptr that owns an item and frees it with TItem::Free on every way out
/// of a scope; for a buffer that only detaches its items, as a buffer's Free does. The one
/// public header that includes `<memory>`, so that the others do not pay for it.
#pragma once

#include <memory>

#include "itembuf/items/item.h"
#include "itembuf/platform.h"

namespace itembuf {

/// The deleter that lets a std::unique_ptr own an item: TItem::Free.
struct TItemFree {
  /// Frees `item`; nothing for nil.
  void operator()(TItem* item) const noexcept { TItem::Free(item); }
};

/// An item of kind `T` owned by a std::unique_ptr, freed with TItem::Free.
template <class T = TItem>
using TOwned = std::unique_ptr<T, TItemFree>;

}  // namespace itembuf
