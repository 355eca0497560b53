// SPDX-License-Identifier: MIT
#include "itembuf/runtime/contract.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "itembuf/runtime/internal/system.h"

namespace itembuf::detail {

void ContractViolated(const char* condition, const char* file, int line) noexcept {
  char message[512];
  const int length =
      std::snprintf(message, sizeof message, "itembuf: precondition failed at %s:%d: %s\n", file,
                    line, condition);
  // snprintf returns the uncut length: for a 600-byte text it gives 600 while message holds 511
  // bytes and a NUL, so the write is capped. A negative result skips the report, not the abort.
  if (length > 0) {
    sys::WriteToStandardError(message,
                              std::min(static_cast<std::size_t>(length), sizeof message - 1));
  }
  std::abort();
}

}  // namespace itembuf::detail
