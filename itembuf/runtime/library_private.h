// SPDX-License-Identifier: MIT
// What the runtime offers the library's other layers and no one else: not installed, and
// included only by the library's own sources, never by a header.
#pragma once

#include <cstdint>
#include <new>

#include "itembuf/runtime/text_out.h"

namespace itembuf {

// The way the library's own sources reach a channel's insides: TTextOut's friend, so that its
// public face shows none of this.
class TTextOutAccess {
 public:
  // Makes a channel in `storage` over the handle of `device`, which is what `device` says,
  // without looking again: standard output's. REQUIRES: `storage` is free, and fits and aligns
  // a TTextOut.
  static TTextOut* MakeAt(void* storage, const sys::TDevice& device) noexcept {
    return new (storage) TTextOut(device);
  }
  // Has a channel over memory hold its bytes at a flush, which only marks how many it has
  // passed, and hand them on when its buffer cannot take the next ones, at its close, and at
  // HandOnFlushed: its sink gets the same text in fewer calls (format.cc).
  static void HoldUntilFull(TTextOut& channel) noexcept { channel.FHeld = 1; }
  // Has a channel over memory hold its bytes until its buffer is full or it closes, with no
  // marks (nobody reads the text before), and write a line end as LF where that is the same
  // text once each CR LF is made LF: for a stream's text (format.cc), whose sink makes the
  // other CR LFs LF.
  static void HoldForAStream(TTextOut& channel) noexcept {
    channel.FHeld = TTextOut::kHeldForAStream;
  }
  // Hands on what a holding channel's flushes have passed, as they would have at once.
  static void HandOnFlushed(TTextOut& channel) noexcept { channel.HandOnFlushed(); }
  // out.WriteChar(' ').WriteInt(value).Flush(), the statement a number item prints with
  // (TItemNum::Print), as one call that checks the channel once: the same bytes, the same
  // write-outs and the same errors as the three operations (number_print.cc).
  static void WriteSpacedIntAndFlush(TTextOut& out, std::int32_t value) noexcept;
};

inline void WriteSpacedIntAndFlush(TTextOut& out, std::int32_t value) noexcept {
  TTextOutAccess::WriteSpacedIntAndFlush(out, value);
}

// Writes out what standard output holds, if it was made, at a normal end of the process, after
// the exit handlers and static destructors (std_channels.cc); its failure is not told.
void WriteOutStdOutAtExit() noexcept;

}  // namespace itembuf
