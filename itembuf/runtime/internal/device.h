// What a file descriptor is, found once when a channel is opened, so that the channel's
// operations never need another fstat, fcntl or isatty.
#pragma once

namespace itembuf {

struct TDevice {
  bool Open = false;        // the descriptor exists
  bool Readable = false;    // opened for reading
  bool Writable = false;    // opened for writing
  bool CharDevice = false;  // a terminal, /dev/null, /dev/full, ...
  bool Stream = false;      // a pipe, FIFO or socket: writes can meet a reader that has gone
};

// Looks at `fd` with fstat(2) and fcntl(2); never opens or changes anything.
TDevice ProbeDevice(int fd) noexcept;

// Makes a write to a pipe without a reader fail with EPIPE instead of killing the process,
// unless the program has chosen its own SIGPIPE handling.
void IgnoreDefaultSigpipe() noexcept;

}  // namespace itembuf
