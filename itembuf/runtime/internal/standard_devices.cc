// SPDX-License-Identifier: MIT
#include "itembuf/runtime/internal/standard_devices.h"

#include <atomic>

#include "itembuf/runtime/internal/made_once.h"

namespace itembuf {

namespace {
constinit TStandardDevices gDevices;
constinit std::atomic<const TStandardDevices*> gLooked{nullptr};
constinit std::atomic_flag gLooking;
}  // namespace

const TStandardDevices& StandardDevices() noexcept {
  return MadeOnce(gLooked, gLooking, []() noexcept -> const TStandardDevices* {
    gDevices = {sys::StandardDevice(sys::TStandardStream::In),
                sys::StandardDevice(sys::TStandardStream::Out)};
    return &gDevices;
  });
}

}  // namespace itembuf
