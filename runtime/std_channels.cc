/*
 * Gives the program one input and one output channel, over descriptors 0 and 1. Each is built on
 * first use from device records that a single probe of both descriptors fills.
 */
#include "std_channels.h"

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

TTextOut& StdOut() noexcept {
  static TTextOut channel(kStdOutFd, StandardDevices().Out);
  return channel;
}

TTextIn& StdIn() noexcept {
  static TTextIn channel(kStdInFd, StandardDevices().In);
  return channel;
}

}  // namespace itembuf
