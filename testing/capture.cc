// SPDX-License-Identifier: MIT
#include "testing/capture.h"

#include "itembuf/runtime/text_out.h"
#include "testing/pipe.h"

namespace itembuf::test_kit {

std::string Printed(const TItem& item, bool flushAfter) {
  TPipe pipe;
  // Declared after the pipe, so that the channel is gone, its last flush made into the open
  // pipe, before the pipe closes, also when Print raises: no error is left pending.
  TTextOut channel(pipe.Write);
  item.Print(channel);
  if (flushAfter) channel.Flush();
  return pipe.Arrived();
}

}  // namespace itembuf::test_kit
