// SPDX-License-Identifier: MIT
// The one rule for starting an operation of a text channel in a given state, shared by
// TTextOut and TTextIn; it lives with the pending error it stops on (io_error.cc).
#pragma once

#include "itembuf/runtime/channel_state.h"

namespace itembuf {

// Starts an operation of a channel in `state`: returns whether it may read or write now. While
// an I/O error is pending it may not (the error stays as it is); a closed channel records 103,
// an unusable one `unusableCode`, and may not either.
bool StartChannelIO(TChannelState state, int unusableCode) noexcept;

}  // namespace itembuf
