// SPDX-License-Identifier: MIT
/// @file
/// The state of a text channel: itembuf::TChannelState, the handle of a channel that has none,
/// and the name of the device a channel is made over, which the system layer defines.

/// @enum itembuf::TChannelState
/// TChannelState: the state of a text channel (TTextOut, TTextIn), which their inline fast paths
/// test.
#pragma once

#include <cstdint>

namespace itembuf {

/// Closed must stay 0: a value-initialised state is a closed channel.
enum class TChannelState : std::uint8_t {
  Closed = 0,  ///< never opened, or closed: I/O error 103
  Unusable,    ///< over a descriptor that cannot go this way: the direction's own code
  Usable,
};

namespace detail {
/// The handle a channel holds when it has none: no descriptor, and on Windows no HANDLE
/// (INVALID_HANDLE_VALUE). The runtime's system seam names it too.
inline constexpr std::intptr_t kNoHandle = -1;
}  // namespace detail

namespace sys {
struct TDevice;  // defined by the runtime's system layer; the channels' private constructors take
                 // it
}  // namespace sys

}  // namespace itembuf
