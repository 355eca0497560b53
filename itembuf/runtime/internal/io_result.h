// SPDX-License-Identifier: MIT
// What a read or a write of the system layer gives back, shared by the seam (system.h) and the
// platforms' retry loops (posix_io.h, windows_io.h), which include nothing else of the seam.
#pragma once

#include <cstddef>

namespace itembuf::sys {

// The code of a write that wrote nothing and reported no error, which retrying would repeat
// for ever: the runtime's "Disk full".
inline constexpr int kWroteNothing = 101;

// The result of one read: `Count` bytes (0 at end of input), or `Error` != 0.
struct TReadResult {
  std::size_t Count;
  int Error;
};

}  // namespace itembuf::sys
