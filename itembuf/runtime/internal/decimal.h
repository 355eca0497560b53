// SPDX-License-Identifier: MIT
// A signed 32-bit integer in decimal, formatted backwards into a caller's buffer: "-" when
// negative, no leading spaces or zeros. TTextOut::WriteInt's formatter.
#pragma once

#include <cstddef>
#include <cstdint>

namespace itembuf {

// The most bytes FormatDecimal writes: "-2147483648".
inline constexpr std::size_t kMaxDecimalLength = 11;

// The magnitude of `value`, in unsigned arithmetic so that -2147483648 has one.
inline std::uint32_t Magnitude(std::int32_t value) noexcept {
  return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

// How many bytes FormatDecimal writes for `value`. The digits are counted four at a time with
// compares, which the small numbers a program mostly prints pass in two or three.
inline std::size_t DecimalLength(std::int32_t value) noexcept {
  std::uint32_t magnitude = Magnitude(value);
  std::size_t length = value < 0 ? 2 : 1;
  for (;;) {
    if (magnitude < 10) return length;
    if (magnitude < 100) return length + 1;
    if (magnitude < 1000) return length + 2;
    if (magnitude < 10000) return length + 3;
    magnitude /= 10000;
    length += 4;
  }
}

// Writes `value` so that it ends just before `end`, and returns where it begins. Two digits a
// step, from a table. REQUIRES: kMaxDecimalLength bytes before `end`.
inline char* FormatDecimal(std::int32_t value, char* end) noexcept {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  std::uint32_t magnitude = Magnitude(value);
  while (magnitude >= 100) {
    const std::size_t pair = std::size_t{magnitude % 100} * 2;
    magnitude /= 100;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  }
  if (magnitude >= 10) {
    const std::size_t pair = std::size_t{magnitude} * 2;
    *--end = kPairs[pair + 1];
    *--end = kPairs[pair];
  } else {
    *--end = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--end = '-';
  return end;
}

// Writes `value` from `first` on and returns its length: the length counted first, so that the
// digits can be written from their end. REQUIRES: kMaxDecimalLength bytes at `first`.
inline std::size_t FormatDecimalAt(std::int32_t value, char* first) noexcept {
  const std::size_t length = DecimalLength(value);
  FormatDecimal(value, first + length);
  return length;
}

}  // namespace itembuf
