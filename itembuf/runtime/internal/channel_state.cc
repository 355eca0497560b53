/*
 * Decides whether a channel operation may start, recording an I/O error when the channel's state
 * forbids it.
 */
#include "itembuf/runtime/internal/channel_state.h"

#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
constexpr int kNotOpen = 103;
}

bool StartChannelIO(EChannelState state, int unusableCode) noexcept {
  if (PendingIOError() != 0) return false;
  switch (state) {
    case EChannelState::Closed:
      SetIOError(kNotOpen);
      return false;
    case EChannelState::Unusable:
      SetIOError(unusableCode);
      return false;
    case EChannelState::Usable:
      return true;
  }
  // Reached only by a value that is no enumerator, which is refused without recording an error.
  return false;
}

}  // namespace itembuf
