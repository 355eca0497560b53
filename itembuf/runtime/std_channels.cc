#include "itembuf/runtime/std_channels.h"

#include "itembuf/runtime/internal/standard_devices.h"

namespace itembuf {

void ProbeStandardHandles() noexcept { StandardDevices(); }

// The standard channels are made from the devices seen at the first probe, through the
// channels' private constructors.
struct detail::TStandardChannels {
  static TTextOut& Out() noexcept {
    static TTextOut channel(kStdOutFd, StandardDevices().Out);
    return channel;
  }
  static TTextIn& In() noexcept {
    static TTextIn channel(kStdInFd, StandardDevices().In);
    return channel;
  }
};

TTextOut& StdOut() noexcept { return detail::TStandardChannels::Out(); }

TTextIn& StdIn() noexcept { return detail::TStandardChannels::In(); }

}  // namespace itembuf
