// SPDX-License-Identifier: MIT
#include "itembuf/runtime/start_io.h"

#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
// Lets a channel operation start only when no error is pending and its state is usable.
constexpr int kNotOpen = 103;
}

bool StartChannelIO(TChannelState state, int unusableCode) noexcept {
  // Tested first: with 5 pending, a closed channel keeps 5 rather than recording 103.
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
  return false;
}

}  // namespace itembuf
