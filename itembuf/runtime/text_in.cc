// SPDX-License-Identifier: MIT
#include "itembuf/runtime/text_in.h"

#include "itembuf/runtime/internal/start_io.h"
#include "itembuf/runtime/internal/system.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
constexpr int kNotOpenForInput = 104;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
}  // namespace

TTextIn::TTextIn(int fd) noexcept : TTextIn(sys::DescriptorDevice(fd)) {}

// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): FBuffer is set by each read.
TTextIn::TTextIn(const sys::TDevice& device) noexcept
    : FHandle(device.Handle),
      FState(device.Open && device.Readable ? TChannelState::Usable : TChannelState::Unusable),
      FSeekable(device.Seekable) {}

bool TTextIn::StartIO() noexcept { return StartChannelIO(FState, kNotOpenForInput); }

// Returns the next byte without consuming it, or -1 at end of input or after a failed read, whose
// error it leaves pending. It refills only an empty buffer, so unread bytes are never overwritten.
int TTextIn::Peek() noexcept {
  if (FStart == FEnd) {
    const sys::TReadResult got = sys::ReadSome(FHandle, FBuffer, kBufferSize);
    if (got.Error != 0) SetIOError(got.Error);
    FStart = 0;
    FEnd = got.Count;
    if (FEnd == 0) return -1;
  }
  return FBuffer[FStart];
}

void TTextIn::ReadLn() noexcept {
  if (!StartIO()) return;
  SkipLine();
  GiveBackReadAhead();
}

void TTextIn::SkipLine() noexcept {
  for (;;) {
    const int byte = Peek();
    // Byte 26 stays unread, so later calls stop here too.
    if (byte < 0 || byte == kEndOfFile) return;
    ++FStart;
    if (byte == kLineFeed) return;
    if (byte == kCarriageReturn) {
      // The CR is already consumed, so this may refill the buffer and still find an LF that came
      // in a later read.
      const int next = Peek();
      if (next < 0) return;
      if (next == kLineFeed) {
        ++FStart;
        return;
      }
      // `next` is still unread: in CR CR LF, the second CR gets its own turn and pairs with the
      // LF.
      continue;
    }
    SkipOrdinaryBytes();
  }
}

void TTextIn::GiveBackReadAhead() noexcept {
  // With FStart 4 and FEnd 10, six bytes go back; the buffer must then be emptied, or they would
  // be read twice.
  if (!FSeekable || FStart == FEnd) return;
  // A failed seek only keeps the bytes here, where this channel still reads them.
  if (sys::GiveBack(FHandle, FEnd - FStart)) FStart = FEnd = 0;
}

// True also when StartIO refuses, so a loop on Eof ends on a pending error.
bool TTextIn::Eof() noexcept {
  if (!StartIO()) return true;
  const int byte = Peek();
  return byte < 0 || byte == kEndOfFile;
}

// Stops at the buffer's end without refilling; SkipLine's next Peek does that.
void TTextIn::SkipOrdinaryBytes() noexcept {
  while (FStart < FEnd) {
    const unsigned char byte = FBuffer[FStart];
    if (byte == kLineFeed || byte == kCarriageReturn || byte == kEndOfFile) return;
    ++FStart;
  }
}

}  // namespace itembuf
