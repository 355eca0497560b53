// SPDX-License-Identifier: MIT
/// @file
/// The text output channel: itembuf::TTextOut.

/// @class itembuf::TTextOut
/// TTextOut: a text output channel over a file descriptor, or over memory (a sink the caller
/// gives), with a 128-byte buffer inside it.
///
/// Bytes wait in the buffer until a Flush, until the buffer is full (it is then written out at
/// once), or until WriteLn on a character device (terminal, /dev/null), which flushes; on a file
/// or a pipe a line end does not flush. Each write-out is one write(2), retried after EINTR and
/// short writes. Line ends are CR LF on every host.
///
/// Errors are not raised here: a failed operation records the pending I/O error (io_error.h),
/// and while any error is pending every operation is a no-op, so the first error is kept.
/// The caller checks with CheckIO() after each statement. A write that fails discards what was
/// buffered. A channel that is not open records 103; one over a descriptor that cannot be
/// written records 105; a write(2) that writes nothing records 101.
///
/// A channel never changes process-wide state. A write to a pipe without a reader, or beyond
/// the file size limit, raises SIGPIPE or SIGXFSZ, whose default action kills the process;
/// RunProgram (fatal.h) ignores both, so that they arrive as I/O errors 32 (EPIPE) and 27
/// (EFBIG). A program that does not use RunProgram must ignore them itself to get those errors.
/// A descriptor in non-blocking mode is waited for (poll) rather than failed with EAGAIN; a
/// wait that itself fails records poll's error code.
///
/// What becomes of a channel's buffered bytes when its thread fails, and in a forked child, is
/// in fatal.h; how a channel behaves on Windows, in the Windows guide (docs/windows.md).
///
/// A channel over memory hands each write-out to its sink instead of the system, with the same
/// operations and flush rules: it is no character device, so a line end does not flush; a
/// flush, a full buffer and its close do. Its only failure is the sink's: an exhausted heap,
/// pending as kHeapExhausted, which CheckIO raises as EOutOfMemory. TStringOut (format.h) is
/// one over a std::string.
///
/// No heap memory is used. Not thread-safe. Not copyable: the channel is its buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "itembuf/platform.h"
#include "itembuf/runtime/channel_state.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

class ITEMBUF_EXPORT TTextOut {
 public:
  /// The bytes the channel holds before it must write them out.
  static constexpr std::size_t kBufferSize = 128;
  /// What WriteLn writes, on every host.
  static constexpr std::string_view kLineBreak = "\r\n";

  /// Where a channel over memory hands its text: called with each write-out's bytes, returns
  /// 0, or kHeapExhausted when it could not take them.
  using TSink = int (*)(void* context, const char* data, std::size_t size) noexcept;

  /// A closed channel; Open() gives it a file.
  TTextOut() noexcept = default;
  /// A channel over memory: each write-out goes to `sink(context, ...)`. The sink and its
  /// context stay the caller's and must last until the channel's close (or its destruction),
  /// which writes out what is buffered. REQUIRES: sink is not nil.
  TTextOut(TSink sink, void* context) noexcept;
  /// Writes to `fd` (on Windows a C runtime descriptor), which stays the caller's: Close() and the
  /// destructor leave it open. Two channels over one descriptor each keep their own buffer: their
  /// bytes arrive in the order of their write-outs, not of their writes.
  explicit TTextOut(int fd) noexcept;
  /// Flushes, then closes the descriptor if the channel opened it. An error of that flush stays
  /// pending for the thread's next check.
  ~TTextOut();
  TTextOut(const TTextOut&) = delete;
  TTextOut& operator=(const TTextOut&) = delete;

  /// Creates or truncates the file at `path` (UTF-8 on every platform; on Windows at most 4095
  /// UTF-16 units, else code 206) and writes to it from the start. A channel that
  /// is open is first closed (its buffer written out, a descriptor it opened closed); if that
  /// fails, its error is pending and `path` is not opened. On failure the channel stays closed
  /// and the system's error code is pending.
  void Open(const char* path) noexcept;
  /// Flushes and, if the channel opened its descriptor, closes it. The channel is closed after.
  void Close() noexcept;

  /// `ch` right-aligned in a field of `width`: width - 1 spaces, then `ch` (just `ch` when
  /// width < 2, negative widths included).
  TTextOut& WriteChar(char ch, int width) noexcept;
  /// One character.
  TTextOut& WriteChar(char ch) noexcept { return WriteBytes(&ch, 1); }
  /// The bytes of `text`, as they are.
  TTextOut& WriteStr(std::string_view text) noexcept {
    return WriteBytes(text.data(), text.size());
  }
  /// Decimal, with "-" when negative and no padding.
  TTextOut& WriteInt(std::int32_t value) noexcept;
  /// CR LF; flushes when the channel is a character device.
  TTextOut& WriteLn() noexcept;
  /// Writes out everything buffered, whatever the device; does nothing when nothing is.
  TTextOut& Flush() noexcept {
    if (FLength != 0) {
      if (FState == TChannelState::Usable && PendingIOError() == 0) [[likely]] {
        WriteOut();
      } else {
        (void)StartIO();  // records why it cannot
      }
    }
    return *this;
  }
  /// Whether the channel has a descriptor, usable or not.
  [[nodiscard]] bool IsOpen() const noexcept { return FState != TChannelState::Closed; }
  /// Whether its descriptor is a character device, where a line end flushes.
  [[nodiscard]] bool IsCharDevice() const noexcept { return FCharDevice; }
  /// Bytes written to the channel and not yet handed to the system.
  [[nodiscard]] std::size_t Buffered() const noexcept { return FLength; }

 private:
  // Each thread's list of the channels it opened, which the fatal path walks
  // (internal/open_channels.h).
  friend class TOpenChannels;
  // The library's own sources (runtime/library_private.h): standard output's making, a
  // number's print, a text's channel that holds its bytes until full.
  friend class TTextOutAccess;
  /// Over the handle of `device`, which is what `device` says, without looking again.
  explicit TTextOut(const sys::TDevice& device) noexcept;

  void Attach(const sys::TDevice& device, bool owned) noexcept;
  /// Whether an operation may go on; records the error of a closed or unusable channel.
  bool StartIO() noexcept;
  /// The common case inline: a usable channel, no error pending, and room left after the bytes.
  TTextOut& WriteBytes(const char* data, std::size_t size) noexcept {
    if (FState == TChannelState::Usable && PendingIOError() == 0 && size < kBufferSize &&
        FLength < kBufferSize - size) [[likely]] {
      std::memcpy(FBuffer + FLength, data, size);
      FLength += size;
      return *this;
    }
    return WriteBytesSlowly(data, size);
  }
  TTextOut& WriteBytesSlowly(const char* data, std::size_t size) noexcept;
  void WriteOut() noexcept;
  void WriteOutToTheSystem() noexcept;
  void WriteOutToTheSink() noexcept;
  void HandOnFlushed() noexcept;

  std::intptr_t FHandle = detail::kNoHandle;  // a descriptor, or on Windows a HANDLE
  TChannelState FState = TChannelState::Closed;
  bool FOwned = false;
  bool FCharDevice = false;
  // 0, or for a sink channel that holds its bytes (text_out.cc): 1 + how many at the front of
  // its buffer flushes have passed, or kHeldForAStream (runtime/library_private.h), which is
  // above any such count.
  static constexpr std::uint8_t kHeldForAStream = 255;
  std::uint8_t FHeld = 0;
  std::size_t FLength = 0;
  char FBuffer[kBufferSize] = {};
  // Its place in its opening thread's list, for the fatal path: the neighbours, and that
  // thread's mark, which no other thread of the process ever has (0 while not listed).
  struct TOpenLink {
    TTextOut* Next = nullptr;
    TTextOut* Prev = nullptr;
    std::uintptr_t Opener = 0;
  };
  TOpenLink FOpenLink;
  // A channel over memory: where its write-outs go instead of FHandle (nil for a descriptor).
  TSink FSink = nullptr;
  void* FSinkContext = nullptr;
};

}  // namespace itembuf
