// SPDX-License-Identifier: MIT
// Byte-exact capture of what an item prints: Print() goes to a channel over a pipe, and the
// bytes that reached the pipe are returned. Test-only; output up to the pipe's capacity.
#pragma once

#include <string>

#include "itembuf/items/item.h"

namespace itembuf::test_kit {

// What `item.Print` hands to the device. `flushAfter`: also flush the channel afterwards, to
// see bytes that Print left buffered.
std::string Printed(const TItem& item, bool flushAfter = false);

}  // namespace itembuf::test_kit
