// SPDX-License-Identifier: MIT
#include "testing/capture.h"

namespace itembuf::test_kit {

std::string TCapture::Printed(const TItem& item, bool flushAfter) {
  item.Print(FChannel);
  // Bytes left unflushed here stay in FChannel and can turn up in a later call's result.
  if (flushAfter) FChannel.Flush();
  return FPipe.Arrived();
}

std::string Printed(const TItem& item, bool flushAfter) {
  return TCapture().Printed(item, flushAfter);
}

}  // namespace itembuf::test_kit
