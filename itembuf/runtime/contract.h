// SPDX-License-Identifier: MIT
/// @file
/// ITEMBUF_ASSERT: the check of a precondition that a public header writes as "REQUIRES". It
/// is compiled in debug builds (NDEBUG not defined) and in builds with ITEMBUF_CHECK_CONTRACTS
/// defined, such as the sanitizer builds; elsewhere it is nothing, so release builds pay
/// nothing. A violated precondition is a bug of the caller's: it is reported on standard error
/// with the file, the line and the condition, and the process aborts.
#pragma once

#include "itembuf/platform.h"

namespace itembuf::detail {
[[noreturn]] ITEMBUF_COLD ITEMBUF_EXPORT void ContractViolated(const char* condition,
                                                               const char* file, int line) noexcept;
}  // namespace itembuf::detail

#if !defined(NDEBUG) || defined(ITEMBUF_CHECK_CONTRACTS)
/// Checks the precondition `condition` where contracts are compiled in (see the file).
#define ITEMBUF_ASSERT(condition) \
  ((condition) ? void(0) : ::itembuf::detail::ContractViolated(#condition, __FILE__, __LINE__))
#else
#define ITEMBUF_ASSERT(condition) ((void)0)
#endif
