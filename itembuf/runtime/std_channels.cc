#include "itembuf/runtime/std_channels.h"

#include "itembuf/runtime/internal/device.h"

namespace itembuf {

namespace {
constexpr int kStdInFd = 0;
constexpr int kStdOutFd = 1;

struct TStandardDevices {
  TDevice In = ProbeDevice(kStdInFd);
  TDevice Out = ProbeDevice(kStdOutFd);
};

const TStandardDevices& StandardDevices() noexcept {
  static const TStandardDevices devices;
  return devices;
}
}  // namespace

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
