// SPDX-License-Identifier: MIT
#include "itembuf/runtime/io_error.h"

#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/failure.h"
#include "itembuf/runtime/internal/start_io.h"

namespace itembuf {

namespace {
constexpr int kNotOpen = 103;
}  // namespace

namespace detail {
constinit thread_local int tPendingIOError ITEMBUF_TLS_MODEL = 0;

int& PendingIOErrorSlot() noexcept { return tPendingIOError; }

void RaisePendingIOError() {
  const int code = tPendingIOError;
  // Cleared before raising, as control does not come back here: a code left pending would stop the
  // handler's own channel operations.
  tPendingIOError = 0;
  const void* site = CallSite(ITEMBUF_RETURN_ADDRESS());
  if (code == kHeapExhausted) RaiseOutOfMemory(site);
  RaiseInOutError(code, site);
}
}  // namespace detail

void SetIOError(int code) noexcept {
  // Zero would read back as no error pending.
  ITEMBUF_ASSERT(code != 0);
  detail::tPendingIOError = code;
}

void ClearIOError() noexcept { detail::tPendingIOError = 0; }

// With the pending error it stops on: a channel's operations start here.
bool StartChannelIO(TChannelState state, int unusableCode) noexcept {
  // Tested before the state, so with 5 pending a closed channel returns false and leaves 5, not
  // 103.
  if (PendingIOError() != 0) return false;
  switch (state) {
    case TChannelState::Closed:
      SetIOError(kNotOpen);
      return false;
    case TChannelState::Unusable:
      SetIOError(unusableCode);
      return false;
    case TChannelState::Usable:
      return true;
  }
  // Reached only by a state outside the three cases; refused without recording a code.
  return false;
}

}  // namespace itembuf
