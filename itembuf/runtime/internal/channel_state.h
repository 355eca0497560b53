// The state every text channel is in, and the one rule for starting an operation in it. Shared
// by TTextOut and TTextIn.
#pragma once

#include <cstdint>

namespace itembuf {

// Closed must stay 0: a value-initialised state is a closed channel.
enum class EChannelState : std::uint8_t {
  Closed = 0,  // never opened, or closed: I/O error 103
  Unusable,    // over a descriptor that cannot go this way: the direction's own code
  Usable,
};

// Starts an operation of a channel in `state`: returns whether it may read or write now. While
// an I/O error is pending it may not (the error stays as it is); a closed channel records 103,
// an unusable one `unusableCode`, and may not either.
bool StartChannelIO(EChannelState state, int unusableCode) noexcept;

}  // namespace itembuf
