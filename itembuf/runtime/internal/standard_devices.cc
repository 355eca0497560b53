// SPDX-License-Identifier: MIT
#include "itembuf/runtime/internal/standard_devices.h"

#include <atomic>

#include "itembuf/runtime/internal/made_once.h"
#include "itembuf/runtime/internal/yield_lock.h"

namespace itembuf {

namespace {
// Both variables are constant-initialized, so no initializer run later at load can wipe what an
// earlier static object's look has stored.
constinit TStandardDevices gDevices;
constinit std::atomic<const TStandardDevices*> gLooked{nullptr};
}  // namespace

const TStandardDevices& StandardDevices() noexcept {
  return MadeOnce(gLooked, gRuntimeLocks.Looking, []() noexcept -> const TStandardDevices* {
    // Fills both members before the address is handed out; a closed stream is still recorded, with
    // Open false.
    gDevices = {sys::StandardDevice(sys::TStandardStream::In),
                sys::StandardDevice(sys::TStandardStream::Out)};
    return &gDevices;
  });
}

}  // namespace itembuf
