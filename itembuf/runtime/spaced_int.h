// SPDX-License-Identifier: MIT
// WriteSpacedIntAndFlush: out.WriteChar(' ').WriteInt(value).Flush(), the statement a number
// item prints with, as one call that checks the channel once. Private to the library: not
// installed.
#pragma once

#include <cstdint>

#include "itembuf/runtime/text_out.h"

namespace itembuf {

// The same bytes, the same write-outs and the same errors as the three operations.
void WriteSpacedIntAndFlush(TTextOut& out, std::int32_t value) noexcept;

}  // namespace itembuf
