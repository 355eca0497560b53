// SPDX-License-Identifier: MIT
#include "itembuf/runtime/internal/text_builder.h"

#include <algorithm>
#include <cstring>

#include "itembuf/runtime/internal/decimal.h"

namespace itembuf {

// Appends text, decimal and hexadecimal numbers to a fixed buffer, all through Add, which cuts to
// Room() and has Advance move the length and the NUL.
TTextBuilder& TTextBuilder::Add(std::string_view text) noexcept {
  const std::size_t count = std::min(text.size(), Room());
  std::memcpy(End(), text.data(), count);
  Advance(count);
  return *this;
}

TTextBuilder& TTextBuilder::AddInt(std::int32_t value) noexcept {
  char digits[kMaxDecimalLength];
  char* const end = digits + sizeof digits;
  const char* first = FormatDecimal(value, end);
  return Add(std::string_view(first, static_cast<std::size_t>(end - first)));
}

TTextBuilder& TTextBuilder::AddHex8(std::uint32_t value) noexcept {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char digits[8];
  // Fills from the right, lowest four bits first, so 0x1F gives 0000001F.
  for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = kDigits[value & 0xFu];
  return Add(std::string_view(digits, sizeof digits));
}

std::size_t CopyPrintable(std::string_view name, char* out, std::size_t size) noexcept {
  const std::size_t count = std::min(name.size(), size - 1);
  for (std::size_t i = 0; i < count; ++i) {
    // Unsigned, since where char is signed UTF-8 bytes above 127 would be negative and come out as
    // '?'.
    const auto byte = static_cast<unsigned char>(name[i]);
    out[i] = byte < 32 || byte == 127 ? '?' : name[i];
  }
  out[count] = '\0';
  return count;
}

void TTextBuilder::Advance(std::size_t count) noexcept {
  FLength += count;
  // Room() keeps one byte back, so this NUL fits even when the text fills the buffer.
  FOut[FLength] = '\0';
}

}  // namespace itembuf
