// SPDX-License-Identifier: MIT
// What descriptors 0 and 1 were when the process first looked, before it opened any file of
// its own: a file opened while one of them is closed takes its number, and must not become
// standard input or output. Both the standard channels and TTextOut::Open look here.
#pragma once

#include "itembuf/runtime/internal/device.h"

namespace itembuf {

inline constexpr int kStdInFd = 0;
inline constexpr int kStdOutFd = 1;
inline constexpr int kStdErrFd = 2;  // the failure report's, written directly

struct TStandardDevices {
  TDevice In;
  TDevice Out;
};

// Looks at descriptors 0 and 1 the first time it is called; later calls return what it saw.
const TStandardDevices& StandardDevices() noexcept;

}  // namespace itembuf
