// The parts of the runtime layer that the text channels' class definitions name but do not
// show: what a descriptor is (TDevice), the state a channel is in (EChannelState; a
// value-initialised one is closed), and the maker of the standard channels. All are defined
// inside the layer; a user of a channel never needs them.
#pragma once

#include <cstdint>

namespace itembuf {

struct TDevice;
enum class EChannelState : std::uint8_t;
namespace detail {
struct TStandardChannels;
}

}  // namespace itembuf
