// SPDX-License-Identifier: MIT
/// @file
/// Items as text where C++ programs want it: a std::string (ToString), a stream (operator<<)
/// and std::format (a formatter for every item type), each the exact bytes Print writes to a
/// file, CR LF line ends included; and TStringOut, the text channel over a std::string they
/// print through. In a header of its own, so that the core headers do not pay for `<string>`,
/// `<ostream>` or `<format>`.
///
/// The formatter exists where the standard library has std::format: where it defines
/// __cpp_lib_format (libstdc++ 13, libc++ 17 and later), and with libc++ 16 when it is built
/// with -fexperimental-library (which defines no feature macro). ITEMBUF_HAS_FORMATTER says
/// whether it does.
#pragma once

#include <iosfwd>
#include <string>
#include <version>

#include "itembuf/items/item.h"
#include "itembuf/platform.h"
#include "itembuf/runtime/text_out.h"

#if defined(__cpp_lib_format) || (defined(_LIBCPP_VERSION) && _LIBCPP_VERSION >= 160000 && \
                                  !defined(_LIBCPP_HAS_NO_INCOMPLETE_FORMAT))
/// 1 where the formatter exists (the standard library has std::format), 0 elsewhere.
#define ITEMBUF_HAS_FORMATTER 1
#include <algorithm>
#include <concepts>
#include <format>
#else
#define ITEMBUF_HAS_FORMATTER 0
#endif

namespace itembuf {

/// A text output channel over a std::string: Channel() is a TTextOut with its operations and
/// flush rules (no character device: a flush, a full buffer or the close hands the buffered
/// text on), and Text() is what has been handed on. An exhausted heap is pending on the channel
/// as kHeapExhausted, which the next CheckIO raises as EOutOfMemory. Not copyable or movable:
/// the channel writes to this object.
class ITEMBUF_EXPORT TStringOut {
 public:
  TStringOut() noexcept : FChannel(&Append, &FText) {}
  TStringOut(const TStringOut&) = delete;
  TStringOut& operator=(const TStringOut&) = delete;
  ~TStringOut() = default;

  /// The channel to print to.
  [[nodiscard]] TTextOut& Channel() noexcept { return FChannel; }
  /// The text handed on so far; what the channel still buffers is not in it until a flush.
  [[nodiscard]] const std::string& Text() const noexcept { return FText; }

 private:
  friend ITEMBUF_EXPORT std::string ToString(const TItem& item);
  static int Append(void* text, const char* data, std::size_t size) noexcept;

  std::string FText;
  TTextOut FChannel;  // after FText: destroyed first, so its last write-out still reaches it
};

/// The bytes `item.Print` writes to a file. Raises what Print raises (an I/O error already
/// pending on this thread included) and EOutOfMemory.
[[nodiscard]] ITEMBUF_EXPORT std::string ToString(const TItem& item);

/// Writes ToString(item) to `out`.
ITEMBUF_EXPORT std::ostream& operator<<(std::ostream& out, const TItem& item);

}  // namespace itembuf

#if ITEMBUF_HAS_FORMATTER
namespace std {
/// std::format("{}", item) for TItem and every kind derived from it: ToString(item). An item
/// takes no format options: "{}" only.
template <class TKind>
requires derived_from<TKind, itembuf::TItem>
struct formatter<TKind, char> {
  /// Takes "{}" only; throws std::format_error for any format options (aborts where the
  /// program is built without exceptions, as the standard library's formatters do there). A
  /// format string checked at compile time does not compile with options.
  constexpr auto parse(std::format_parse_context& context) {
    auto end = context.begin();
    if (end != context.end() && *end != '}') {
      ITEMBUF_THROW(std::format_error("an itembuf item takes no format options"));
    }
    return end;
  }
  /// Writes ToString(item).
  template <class TContext>
  auto format(const TKind& item, TContext& context) const {
    const std::string text = itembuf::ToString(item);
    return std::copy(text.begin(), text.end(), context.out());
  }
};
}  // namespace std
#endif
