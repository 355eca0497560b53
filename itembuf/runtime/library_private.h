// SPDX-License-Identifier: MIT
// What the runtime offers the library's other layers and no one else: not installed, and
// included only by the library's own sources, never by a header.
//
// WriteSpacedIntAndFlush is out.WriteChar(' ').WriteInt(value).Flush(), the statement a number
// item prints with (TItemNum::Print), as one call that checks the channel once.
#pragma once

#include <cstdint>

#include "itembuf/runtime/text_out.h"

namespace itembuf {

// The same bytes, the same write-outs and the same errors as the three operations.
void WriteSpacedIntAndFlush(TTextOut& out, std::int32_t value) noexcept;

}  // namespace itembuf
