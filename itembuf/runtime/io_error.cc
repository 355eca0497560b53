// SPDX-License-Identifier: MIT
#include "itembuf/runtime/io_error.h"

#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/failure.h"

namespace itembuf {

namespace detail {
#ifdef _WIN32
namespace {
// Stores, clears and raises the calling thread's pending error code, where 0 stands for none.
constinit thread_local int tPendingIOError = 0;
}  // namespace

int& PendingIOErrorOfThisThread() noexcept { return tPendingIOError; }
#else
constinit thread_local int tPendingIOError ITEMBUF_TLS_MODEL = 0;
#endif

void RaisePendingIOError() {
  const int code = tPendingIOError;
  // Cleared before raising, because neither raise comes back here and a code left pending would
  // keep blocking the thread's channel operations.
  tPendingIOError = 0;
  const void* site = CallSite(ITEMBUF_RETURN_ADDRESS());
  if (code == kHeapExhausted) RaiseOutOfMemory(site);
  RaiseInOutError(code, site);
}
}  // namespace detail

void SetIOError(int code) noexcept {
  ITEMBUF_ASSERT(code != 0);
  detail::tPendingIOError = code;
}

void ClearIOError() noexcept { detail::tPendingIOError = 0; }

}  // namespace itembuf
