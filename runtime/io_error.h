// The pending I/O error: one value per thread, shared by every text channel of that thread.
//
// A failed channel operation records the system's error code here instead of failing at once;
// while a code is pending, every channel operation of the thread does nothing, so the first
// error is the one kept. CheckIO() turns a pending code into an EInOutError failure and clears
// it. Callers check after every write or read statement.
#pragma once

namespace itembuf {

namespace detail {
// constinit: no dynamic initialisation, so no TLS wrapper call; initial-exec: a direct
// thread-pointer access, since the library is linked into the program rather than loaded later.
extern constinit thread_local int tPendingIOError [[gnu::tls_model("initial-exec")]];
// Raises EInOutError for the pending code, which it clears. The failure's address is the
// caller's, so it must never be inlined.
[[noreturn, gnu::noinline, gnu::cold]] void RaisePendingIOError();
}  // namespace detail

// Returns the pending code, 0 when none; leaves it pending.
inline int PendingIOError() noexcept { return detail::tPendingIOError; }

// Records `code` as the pending error. REQUIRES: code != 0.
void SetIOError(int code) noexcept;

// Drops the pending code without raising anything.
void ClearIOError() noexcept;

// Raises EInOutError when a code is pending, and clears it; does nothing otherwise. Always
// inlined, so the failure's address is the statement that checks.
[[gnu::always_inline]] inline void CheckIO() {
  if (detail::tPendingIOError != 0) [[unlikely]] {
    detail::RaisePendingIOError();
  }
}

}  // namespace itembuf
