// SPDX-License-Identifier: MIT
#include "itembuf/runtime/standard_devices.h"

namespace itembuf {

const TStandardDevices& StandardDevices() noexcept {
  // Initialised on the first call only, input before output, as braces fix the order; concurrent
  // first callers wait.
  static const TStandardDevices devices{sys::StandardDevice(sys::TStandardStream::In),
                                        sys::StandardDevice(sys::TStandardStream::Out)};
  return devices;
}

}  // namespace itembuf
