// SPDX-License-Identifier: MIT
// Byte-exact capture of what an item prints: Print() goes to a channel over a pipe, and the
// bytes that reached the pipe are returned. Test-only; output up to the pipe's capacity.
#pragma once

#include <string>

#include "itembuf/items/item.h"
#include "itembuf/runtime/text_out.h"
#include "testing/pipe.h"

namespace itembuf::test_kit {

// One pipe and one channel over it for many captures, for a test that prints at every step:
// making a pipe for each is what costs, most of all under an emulator.
class TCapture {
 public:
  TCapture() : FChannel(FPipe.Write) {}
  // What `item.Print` hands to the device; with `flushAfter`, also the bytes that Print left
  // in the channel's buffer.
  std::string Printed(const TItem& item, bool flushAfter = false);

 private:
  // Declared before the channel, so that the channel's last flush goes into an open pipe.
  TPipe FPipe;
  TTextOut FChannel;
};

// What `item.Print` hands to the device, through a capture of its own, so that nothing Print
// leaves buffered shows unless `flushAfter` asks for it.
std::string Printed(const TItem& item, bool flushAfter = false);

}  // namespace itembuf::test_kit
