// SPDX-License-Identifier: MIT
// What standard input and output were when the process first looked, before it opened any file
// of its own: on POSIX a file opened while descriptor 0 or 1 is closed takes its number, and
// must not become standard input or output. Both the standard channels and TTextOut::Open look
// here. Private to the runtime: not installed.
#pragma once

#include "itembuf/runtime/internal/system.h"

namespace itembuf {

struct TStandardDevices {
  sys::TDevice In;
  sys::TDevice Out;
};

// Looks at standard input and output the first time it is called; later calls return what it
// saw.
const TStandardDevices& StandardDevices() noexcept;

}  // namespace itembuf
