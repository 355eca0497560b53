// SPDX-License-Identifier: MIT
#include "itembuf/version.h"

namespace itembuf {

const char* LibraryVersion() noexcept { return ITEMBUF_VERSION_STRING; }

}  // namespace itembuf
