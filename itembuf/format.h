// SPDX-License-Identifier: MIT
/// @file
/// Items as text where C++ programs want it: a std::string (ToString) and std::format (a
/// formatter for every item type), each the exact bytes Print writes to a file, CR LF line ends
/// included; a stream (operator<<), which gets each line end as '\n', so that a stream in text
/// mode writes its own platform's line end; and TStringOut, the text channel over a std::string
/// they print through. In a header of its own, so that the core headers do not pay for
/// `<string>`, `<ostream>` or `<format>`. For fmt, `<itembuf/fmt.h>`.
///
/// Formatting an item into memory leaves the thread's pending I/O error as it found it: an
/// earlier statement's error, not yet checked, is neither raised nor lost, and nothing of the
/// formatting's own stays pending, however it leaves.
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
#include <concepts>
#include <format>
#include <string_view>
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
  TStringOut() noexcept;
  TStringOut(const TStringOut&) = delete;
  TStringOut& operator=(const TStringOut&) = delete;
  ~TStringOut() = default;

  /// The channel to print to.
  [[nodiscard]] TTextOut& Channel() noexcept { return FChannel; }
  /// The text handed on so far; what the channel still buffers is not in it until a flush.
  /// (The channel gives the string its flushed text in blocks, when it is read here, when the
  /// channel's buffer is full and at its close: the same text, in fewer appends. So an
  /// exhausted heap may be pending first after one of those, rather than after the flush.)
  [[nodiscard]] const std::string& Text() const noexcept;

 private:
  friend ITEMBUF_EXPORT std::string ToString(const TItem& item);
  static int Append(void* text, const char* data, std::size_t size) noexcept;
  // Prints `item` into `text` through a channel that holds its bytes until its buffer is full
  // or it closes (nobody reads the text before), and closes it; a failure is left pending.
  static void PrintHeld(const TItem& item, std::string& text);

  // Mutable: reading the text hands on what the channel's flushes have passed.
  mutable std::string FText;
  mutable TTextOut FChannel;  // after FText: destroyed first, so its last write-out reaches it
};

/// The bytes `item.Print` writes to a file. Raises EOutOfMemory when the string cannot grow,
/// and what the item's own Print raises. An I/O error pending on this thread before the call
/// is pending after it, unchanged; none of ToString's own stays.
[[nodiscard]] ITEMBUF_EXPORT std::string ToString(const TItem& item);

/// Writes ToString(item) to `out` as one formatted output (its width and fill apply to the
/// whole text), each CR LF as '\n': the stream's own line end, which a text-mode stream on
/// Windows writes as CR LF and a stream on Linux as LF. A failed stream is not written to; a
/// failing stream buffer sets badbit, as for any formatted output.
ITEMBUF_EXPORT std::ostream& operator<<(std::ostream& out, const TItem& item);

}  // namespace itembuf

#if ITEMBUF_HAS_FORMATTER
namespace std {
/// std::format("{}", item) for TItem and every kind derived from it: ToString(item), formatted
/// as a string is. The standard string format options apply to the whole text, line ends included:
/// fill and alignment, width and precision (the text cut to that many characters), checked at
/// compile time as a string's are; an option a string does not take, such as a type "x", is
/// refused.
template <class TKind>
requires derived_from<TKind, itembuf::TItem>
struct formatter<TKind, char> : formatter<string_view, char> {
  /// Parses a string's options. Empty ones end here: libc++ 16 reads the "}" that closes them,
  /// and a ">" after it, as a fill and an alignment.
  constexpr auto parse(format_parse_context& context) {
    if (context.begin() == context.end() || *context.begin() == '}') return context.begin();
    return formatter<string_view, char>::parse(context);
  }
  /// Writes ToString(item) by the parsed options.
  template <class TContext>
  auto format(const TKind& item, TContext& context) const {
    const string text = itembuf::ToString(item);
    return formatter<string_view, char>::format(string_view(text), context);
  }
};
}  // namespace std
#endif
