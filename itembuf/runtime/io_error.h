// SPDX-License-Identifier: MIT
/// @file
/// The pending I/O error: one value per thread, shared by every text channel of that thread.
///
/// A failed channel operation records the system's error code here instead of failing at once;
/// while a code is pending, every channel operation of the thread does nothing, so the first
/// error is the one kept. CheckIO() turns a pending code into an EInOutError failure and clears
/// it. Callers check after every write or read statement.
#pragma once

#include "itembuf/platform.h"

namespace itembuf {

namespace detail {
// This thread's pending code. constinit: no dynamic initialisation, so no TLS wrapper call.
// ITEMBUF_TLS_MODEL (export.h): the model the library's build chose for its thread-locals.
#ifdef _WIN32
// No thread_local crosses a module's boundary on Windows (mingw's emulated TLS gives a program
// and a DLL a copy each, and clang's native TLS cannot reach g++'s): the code stays inside the
// library, and the inline paths reach it through an exported call.
extern constinit thread_local int tPendingIOError;
ITEMBUF_EXPORT int& PendingIOErrorSlot() noexcept;
inline int& PendingIOErrorOfThisThread() noexcept { return PendingIOErrorSlot(); }
#else
// Exported, and read in place by the inline paths.
ITEMBUF_EXPORT extern constinit thread_local int tPendingIOError ITEMBUF_TLS_MODEL;
// The call Windows's inline paths take; the library's own, here.
int& PendingIOErrorSlot() noexcept;
inline int& PendingIOErrorOfThisThread() noexcept { return tPendingIOError; }
#endif
/// Raises EInOutError for the pending code, which it clears. The failure's address is the
/// caller's, so it must never be inlined. It never returns, but is not declared [[noreturn]]:
/// the compiler would then merge the calls of one function's checks into one, and every check
/// would report the same address.
ITEMBUF_NOINLINE ITEMBUF_COLD ITEMBUF_EXPORT void RaisePendingIOError();
}  // namespace detail

/// The pending code of a write-out whose sink found the heap exhausted (a channel over memory):
/// CheckIO raises EOutOfMemory for it rather than EInOutError. No system code is negative.
inline constexpr int kHeapExhausted = -1;

/// Returns the pending code, 0 when none; leaves it pending.
inline int PendingIOError() noexcept { return detail::PendingIOErrorOfThisThread(); }

/// Records `code` as the pending error. REQUIRES: code != 0.
ITEMBUF_EXPORT void SetIOError(int code) noexcept;

/// Drops the pending code without raising anything.
ITEMBUF_EXPORT void ClearIOError() noexcept;

/// Raises EInOutError when a code is pending (EOutOfMemory for kHeapExhausted), and clears it;
/// does nothing otherwise. Always inlined, so the failure's address is the statement that
/// checks: each check keeps a call of its own (see RaisePendingIOError), and the barrier after
/// it keeps the call from becoming a jump that would report the caller's caller.
ITEMBUF_ALWAYS_INLINE inline void CheckIO() {
  if (detail::PendingIOErrorOfThisThread() != 0) [[unlikely]] {
    detail::RaisePendingIOError();
    ITEMBUF_COMPILER_BARRIER();
  }
}

}  // namespace itembuf
