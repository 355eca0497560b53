// SPDX-License-Identifier: MIT
// How GoogleTest prints the library's values in a failed assertion: a TCompareResult by its
// name ("crLess"), not as a raw byte. Test-only.
#pragma once

#include <ostream>

#include "itembuf/items/compare_result.h"

namespace itembuf {

inline void PrintTo(TCompareResult result, std::ostream* out) { *out << CompareResultName(result); }

}  // namespace itembuf
