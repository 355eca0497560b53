// The state every text channel is in, and the one rule for whether it may do I/O now. Shared by
// TTextOut and TTextIn.
#pragma once

#include <cstdint>

namespace itembuf {

// Closed must stay 0: a value-initialised state is a closed channel.
enum class EChannelState : std::uint8_t {
  Closed = 0,  // never opened, or closed: I/O error 103
  Unusable,    // over a descriptor that cannot go this way: the direction's own code
  Usable,
};

// Whether a channel in `state` may read or write now. False while an I/O error is pending
// (which stays as it is); otherwise records 103 for a closed channel or `unusableCode` for an
// unusable one, and returns false.
bool ChannelReady(EChannelState state, int unusableCode) noexcept;

}  // namespace itembuf
