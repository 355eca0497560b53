// What the text channels' class definitions need of the runtime layer: the state a channel is
// in, which their inline fast paths test, and the names of what a descriptor is (TDevice) and
// of the maker of the standard channels, both defined inside the layer.
#pragma once

#include <cstdint>

namespace itembuf {

struct TDevice;

// Closed must stay 0: a value-initialised state is a closed channel.
enum class EChannelState : std::uint8_t {
  Closed = 0,  // never opened, or closed: I/O error 103
  Unusable,    // over a descriptor that cannot go this way: the direction's own code
  Usable,
};

namespace detail {
struct TStandardChannels;
}

}  // namespace itembuf
