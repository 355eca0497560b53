// SPDX-License-Identifier: MIT
// A number item's print in one call. Printing a buffer of numbers is mostly this statement:
// done as three operations it checks the channel's state and the pending error three times and
// needs a stack frame for the digits; here, with room for the space, any number and a byte
// more, the space and the digits go straight into the buffer, which cannot become full before
// the write-out that the flush makes. The benchmark's per-item print goal rests on it. A
// channel over memory that holds its bytes (a text's) has its flush marked here too: the calls
// a write-out would go through cost a text more time than their few instructions say.
#include "itembuf/runtime/library_private.h"

#include "itembuf/runtime/internal/decimal.h"

namespace itembuf {

namespace {
// Apart, so that the common way needs no stack frame of its own.
ITEMBUF_NOINLINE void WriteSpacedIntAndFlushSlowly(TTextOut& out, std::int32_t value) noexcept {
  out.WriteChar(' ').WriteInt(value).Flush();
}
}  // namespace

void TTextOutAccess::WriteSpacedIntAndFlush(TTextOut& out, std::int32_t value) noexcept {
  if (out.FState == TChannelState::Usable && PendingIOError() == 0 &&
      TTextOut::kBufferSize - out.FLength > kMaxDecimalLength + 1) [[likely]] {
    char* const at = out.FBuffer + out.FLength;
    *at = ' ';
    out.FLength += 1 + FormatDecimalAt(value, at + 1);
    if (out.FSink == nullptr) [[likely]] {
      out.WriteOutToTheSystem();
    } else if (out.FHeld == 0) {
      out.WriteOutToTheSink();
    } else if (out.FHeld != TTextOut::kHeldForAStream) {
      // A channel over memory that holds: the flush marks, here, since a text is mostly this.
      out.FHeld = static_cast<std::uint8_t>(1 + out.FLength);
    }
    return;
  }
  WriteSpacedIntAndFlushSlowly(out, value);
}

}  // namespace itembuf
