// SPDX-License-Identifier: MIT
// SetCount: puts a buffer's private count where a test wants it, to start near the limit of
// what the count can hold, with no hook in the public header. An explicit instantiation may
// name a private member (the standard exempts its arguments from access checks), and the
// friend function the instantiation defines hands the member pointer out. Test-only.
#pragma once

#include <cstdint>

#include "itembuf/buffer/buffer.h"

namespace itembuf::test_kit {

std::int32_t TBuffer::*CountMember() noexcept;

template <std::int32_t TBuffer::*Member>
struct TCountAccess {
  friend std::int32_t TBuffer::*CountMember() noexcept { return Member; }
};
template struct TCountAccess<&TBuffer::FCount>;

// Sets the count alone: the nodes stay as they are, so the caller puts it back before the
// buffer is used as a whole again.
inline void SetCount(TBuffer& buffer, std::int32_t count) noexcept {
  buffer.*CountMember() = count;
}

}  // namespace itembuf::test_kit
