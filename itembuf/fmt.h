// SPDX-License-Identifier: MIT
/// @file
/// fmt::format("{}", item), for TItem and every kind derived from it: ToString(item), formatted
/// as a string is, with fmt's string format options (fill and alignment, width, precision) applying
/// to the whole text, line ends included. For programs that use fmt (and spdlog, which formats
/// through it); the library itself takes no fmt dependency, and nothing includes this header
/// but such a program. Tested with fmt 9.
#pragma once

#include <fmt/format.h>

#include <string>
#include <type_traits>

#include "itembuf/format.h"
#include "itembuf/items/item.h"

namespace fmt {
/// The fmt formatter of every item kind: fmt's own for a string view, fed ToString(item).
template <class TKind>
struct formatter<TKind, char, std::enable_if_t<std::is_base_of_v<itembuf::TItem, TKind>>>
    : formatter<string_view, char> {
  /// Writes ToString(item) by the parsed options.
  template <class TContext>
  auto format(const TKind& item, TContext& context) const {
    const std::string text = itembuf::ToString(item);
    return formatter<string_view, char>::format(string_view(text), context);
  }
};
}  // namespace fmt
