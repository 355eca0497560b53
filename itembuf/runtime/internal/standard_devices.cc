// SPDX-License-Identifier: MIT
#include "itembuf/runtime/internal/standard_devices.h"

namespace itembuf {

const TStandardDevices& StandardDevices() noexcept {
  // Both descriptors are probed in one initialisation, which C++ runs once even when threads race.
  static const TStandardDevices devices{ProbeDevice(kStdInFd), ProbeDevice(kStdOutFd)};
  return devices;
}

}  // namespace itembuf
