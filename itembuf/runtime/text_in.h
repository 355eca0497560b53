// SPDX-License-Identifier: MIT
/// @file
/// The text input channel: itembuf::TTextIn.

/// @class itembuf::TTextIn
/// TTextIn: a text input channel over a file descriptor, reading through a fixed buffer inside
/// the channel, so that memory stays the same whatever the length of a line.
///
/// ReadLn() reads up to the end of the current line and discards it. The line ends at the
/// first of:
///   1. a line feed (10), consumed;
///   2. a carriage return followed by a line feed, both consumed;
///   3. byte 26, which counts as end of input and is left unread;
///   4. end of input: a read of 0 bytes, or a read that fails with EPIPE.
/// A carriage return followed by any other byte is dropped and reading goes on with that byte.
/// Neither 3 nor 4 is an error; any other read error records the pending I/O error, as do a
/// closed channel (103) and a descriptor that cannot be read (104). A descriptor in
/// non-blocking mode is waited for (poll); a wait that itself fails records poll's code.
///
/// On a regular file (or block device) the bytes read ahead of the line's end are given back
/// (one lseek), so that the file's offset, which the next reader of the same open file shares,
/// stands just after the line, as a C stream leaves it.
///
/// On Windows the channel reads the descriptor's system handle with ReadFile; ERROR_BROKEN_PIPE
/// is rule 4's failed read, and the codes are GetLastError() values.
///
/// Like TTextOut, every operation is a no-op while an error is pending. No heap memory; not
/// thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "itembuf/platform.h"
#include "itembuf/runtime/channel_state.h"

namespace itembuf {

class ITEMBUF_EXPORT TTextIn {  // NOLINT(cppcoreguidelines-pro-type-member-init): FBuffer, below
 public:
  /// The bytes read ahead at most, in the channel itself.
  static constexpr std::size_t kBufferSize = 4096;
  /// The byte that counts as end of input.
  static constexpr unsigned char kEndOfFile = 26;

  /// A closed channel.
  TTextIn() noexcept = default;
  /// Reads from `fd` (on Windows a C runtime descriptor), which stays the caller's.
  explicit TTextIn(int fd) noexcept;
  ~TTextIn() = default;
  TTextIn(const TTextIn&) = delete;
  TTextIn& operator=(const TTextIn&) = delete;

  /// Reads and discards the rest of the current line, by the rules above.
  void ReadLn() noexcept;
  /// Whether the input is at its end: nothing more to read, or byte 26 next. May read.
  bool Eof() noexcept;

 private:
  friend ITEMBUF_EXPORT TTextIn& StdIn() noexcept;
  /// Over the handle of `device`, which is what `device` says, without looking again.
  explicit TTextIn(const sys::TDevice& device) noexcept;

  /// Whether an operation may go on; records the error of a closed or unusable channel.
  bool StartIO() noexcept;
  /// The next byte without consuming it, or -1 at end of input or after a read error.
  int Peek() noexcept;
  /// Consumes the buffered bytes up to the next one that can end a line.
  void SkipOrdinaryBytes() noexcept;
  /// Reads up to the end of the line, by the rules above.
  void SkipLine() noexcept;
  /// Moves a seekable file's offset back over the bytes read and not consumed, and drops them.
  void GiveBackReadAhead() noexcept;

  std::intptr_t FHandle = detail::kNoHandle;  // a descriptor, or on Windows a HANDLE
  TChannelState FState = TChannelState::Closed;
  bool FSeekable = false;
  std::size_t FStart = 0;
  std::size_t FEnd = 0;
  // Left unset: only bytes below FEnd are read, and a read sets FEnd. Zeroing it would cost
  // every channel 4 KiB of stores, and standard input's, made in static storage, a first
  // touch of each of its pages.
  unsigned char FBuffer[kBufferSize];
};

}  // namespace itembuf
