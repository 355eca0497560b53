// SPDX-License-Identifier: MIT
/// @file
/// The number item: itembuf::TItemNum.

/// @class itembuf::TItemNum
/// TItemNum: an item that holds one signed 32-bit integer.
///
/// Prints as a space and the value in decimal (" -7"). Compares with other TItemNum objects
/// (derived classes included) by signed value; with anything else it is crIncomparable.
/// Ownership as for every TItem.
#pragma once

#include <cstdint>

#include "itembuf/items/item.h"

namespace itembuf {

class ITEMBUF_EXPORT TItemNum : public TItem {
 public:
  /// A new item holding `AValue`, owned by the caller. Raises EOutOfMemory.
  [[nodiscard]] static TItemNum* Create(std::int32_t AValue);

  TCompareResult Compare(const TItem* Other) const noexcept override;
  [[nodiscard]] TItemNum* Clone() override;
  /// One write of " " and Value, then a flush and a check; the line is not ended.
  void Print(TTextOut& F) const override;

  /// The number.
  std::int32_t Value;

 protected:
  /// For Create, and for a derived kind's own constructor.
  explicit TItemNum(std::int32_t AValue) noexcept : Value(AValue) {}
};

}  // namespace itembuf
