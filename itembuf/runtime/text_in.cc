// SPDX-License-Identifier: MIT
#include "itembuf/runtime/text_in.h"

#include <unistd.h>

#include <cerrno>

#include "itembuf/runtime/internal/device.h"
#include "itembuf/runtime/internal/posix_io.h"
#include "itembuf/runtime/internal/start_io.h"
#include "itembuf/runtime/io_error.h"

namespace itembuf {

namespace {
constexpr int kNotOpenForInput = 104;
constexpr int kLineFeed = 10;
constexpr int kCarriageReturn = 13;
}  // namespace

TTextIn::TTextIn(int fd) noexcept : TTextIn(fd, ProbeDevice(fd)) {}

TTextIn::TTextIn(int fd, const TDevice& device) noexcept
    : FFd(fd),
      FState(device.Open && device.Readable ? TChannelState::Usable : TChannelState::Unusable),
      FSeekable(device.Seekable) {}

bool TTextIn::StartIO() noexcept { return StartChannelIO(FState, kNotOpenForInput); }

int TTextIn::Peek() noexcept {
  if (FStart == FEnd) {
    const posix::ReadResult got = posix::ReadSome(FFd, FBuffer, kBufferSize);
    // A pipe whose writer has gone is the end of its input, not an error.
    if (got.error != 0 && got.error != EPIPE) SetIOError(got.error);
    FStart = 0;
    FEnd = got.count;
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
    if (byte < 0 || byte == kEndOfFile) return;
    ++FStart;
    if (byte == kLineFeed) return;
    if (byte == kCarriageReturn) {
      const int next = Peek();
      if (next < 0) return;
      if (next == kLineFeed) {
        ++FStart;
        return;
      }
      continue;
    }
    SkipOrdinaryBytes();
  }
}

void TTextIn::GiveBackReadAhead() noexcept {
  if (!FSeekable || FStart == FEnd) return;
  // A failed seek only keeps the bytes here, where this channel still reads them.
  if (::lseek(FFd, -static_cast<off_t>(FEnd - FStart), SEEK_CUR) >= 0) FStart = FEnd = 0;
}

bool TTextIn::Eof() noexcept {
  if (!StartIO()) return true;
  const int byte = Peek();
  return byte < 0 || byte == kEndOfFile;
}

void TTextIn::SkipOrdinaryBytes() noexcept {
  while (FStart < FEnd) {
    const unsigned char byte = FBuffer[FStart];
    if (byte == kLineFeed || byte == kCarriageReturn || byte == kEndOfFile) return;
    ++FStart;
  }
}

}  // namespace itembuf
