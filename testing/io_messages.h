// SPDX-License-Identifier: MIT
// The messages of the I/O error codes, as the failure report must give them: the tests' own
// copy of the table, written apart from the library's. Test-only.
#pragma once

#include <string>

namespace itembuf::test_kit {

inline std::string ExpectedIOMessage(int code) {
  switch (code) {
    case 2:
      return "File not found";
    case 3:
      return "Invalid filename";
    case 4:
      return "Too many open files";
    case 5:
      return "File access denied";
    case 100:
      return "Read beyond end of file";
    case 101:
      return "Disk full";
    case 106:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace itembuf::test_kit
