// SPDX-License-Identifier: MIT
/// @file
/// The character item: itembuf::TItemChar.

/// @class itembuf::TItemChar
/// TItemChar: an item that holds one 8-bit character.
///
/// Prints as the character right-aligned in a field of two (" A"). Compares with other
/// TItemChar objects (derived classes included) by unsigned code, 0 to 255; with anything else
/// it is crIncomparable. Ownership as for every TItem.
#pragma once

#include "itembuf/items/item.h"

namespace itembuf {

class ITEMBUF_EXPORT TItemChar : public TItem {
 public:
  /// A new item holding `ACh`, owned by the caller. Raises EOutOfMemory.
  [[nodiscard]] static TItemChar* Create(char ACh);

  TCompareResult Compare(const TItem* Other) const noexcept override;
  [[nodiscard]] TItemChar* Clone() override;
  /// One write of " " and Ch, then a flush and a check; the line is not ended.
  void Print(TTextOut& F) const override;

  /// The character; its code counts as unsigned, 0 to 255.
  char Ch;

 protected:
  /// For Create, and for a derived kind's own constructor.
  explicit TItemChar(char ACh) noexcept : Ch(ACh) {}
};

}  // namespace itembuf
