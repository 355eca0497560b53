// SPDX-License-Identifier: MIT
// TTextBuilder: appends text to a caller's fixed buffer, cutting what does not fit and keeping
// the buffer NUL-terminated. The failure report and the messages are built with it rather than
// with snprintf, whose stack use the fatal path cannot afford under a small stack limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace itembuf {

class TTextBuilder {
 public:
  // REQUIRES: size >= 1.
  TTextBuilder(char* out, std::size_t size) noexcept : FOut(out), FSize(size) { FOut[0] = '\0'; }

  TTextBuilder& Add(std::string_view text) noexcept;
  // Decimal, "-" when negative.
  TTextBuilder& AddInt(std::int32_t value) noexcept;
  // Eight upper-case hexadecimal digits.
  TTextBuilder& AddHex8(std::uint32_t value) noexcept;

  // Where the next byte goes, and how many bytes may still be written there before the NUL,
  // for a writer that fills the space itself and then calls Advance.
  [[nodiscard]] char* End() const noexcept { return FOut + FLength; }
  [[nodiscard]] std::size_t Room() const noexcept { return FSize - 1 - FLength; }
  // REQUIRES: count <= Room(), the bytes written at End().
  void Advance(std::size_t count) noexcept;

  [[nodiscard]] std::size_t Length() const noexcept { return FLength; }

 private:
  char* FOut;
  std::size_t FSize;
  std::size_t FLength = 0;
};

// Copies `name` to `out`, NUL-terminated and cut to `size` - 1 bytes, with bytes below 32 and
// 127 written as '?', so that a name cannot break the report's lines; returns the length.
// `name` may overlap `out` from above. REQUIRES: size >= 1.
std::size_t CopyPrintable(std::string_view name, char* out, std::size_t size) noexcept;

}  // namespace itembuf
