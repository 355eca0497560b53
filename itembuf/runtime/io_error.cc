// SPDX-License-Identifier: MIT
#include "itembuf/runtime/io_error.h"

#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/failure.h"

namespace itembuf {

namespace detail {
constinit thread_local int tPendingIOError ITEMBUF_TLS_MODEL = 0;

void RaisePendingIOError() {
  const int code = tPendingIOError;
  tPendingIOError = 0;
  RaiseInOutError(code, CallSite(__builtin_return_address(0)));
}
}  // namespace detail

void SetIOError(int code) noexcept {
  ITEMBUF_ASSERT(code != 0);
  detail::tPendingIOError = code;
}

void ClearIOError() noexcept { detail::tPendingIOError = 0; }

}  // namespace itembuf
