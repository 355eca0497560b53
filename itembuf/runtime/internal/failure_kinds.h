// SPDX-License-Identifier: MIT
// The kind name and fixed message of each failure: the failure classes carry them
// (failure.cc), and the fatal path reports them without making one (fatal.cc).
#pragma once

#include <cstddef>

namespace itembuf::detail {

inline constexpr char kInOutErrorKind[] = "EInOutError";
inline constexpr char kOutOfMemoryKind[] = "EOutOfMemory";
inline constexpr char kOutOfMemoryMessage[] = "Out of memory";
inline constexpr char kAbstractErrorKind[] = "EAbstractError";
inline constexpr char kAbstractErrorMessage[] = "Abstract Error";
// Room for any message FormatIOErrorMessage writes, its NUL included: the room it requires.
inline constexpr std::size_t kIOErrorMessageSize = 32;

}  // namespace itembuf::detail
