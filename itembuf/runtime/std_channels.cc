// SPDX-License-Identifier: MIT
#include "itembuf/runtime/std_channels.h"

#include "itembuf/runtime/standard_devices.h"

namespace itembuf {

// Made from the devices seen at the first look, through the channels' private constructors.
TTextOut& StdOut() noexcept {
  static TTextOut channel(StandardDevices().Out);
  return channel;
}

TTextIn& StdIn() noexcept {
  static TTextIn channel(StandardDevices().In);
  return channel;
}

}  // namespace itembuf
