// SPDX-License-Identifier: MIT
// What a file descriptor is, found once when a channel is opened, so that the channel's
// operations never need another fstat, fcntl or isatty.
#pragma once

namespace itembuf {

struct TDevice {
  bool Open = false;        // the descriptor exists
  bool Readable = false;    // opened for reading
  bool Writable = false;    // opened for writing
  bool CharDevice = false;  // a terminal, /dev/null, /dev/full, ...
  bool Seekable = false;    // a regular file or a block device: its offset is shared
};

// Looks at `fd` with fstat(2) and fcntl(2); never opens or changes anything.
TDevice ProbeDevice(int fd) noexcept;

}  // namespace itembuf
