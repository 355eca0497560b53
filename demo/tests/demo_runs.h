// SPDX-License-Identifier: MIT
// What the process tests of the demonstration share: its transcript, and a run of it with
// standard input on /dev/null and standard output on a pipe. Test-only.
#pragma once

#include <string>

#include "testing/process.h"

namespace itembuf::test_kit {

inline const std::string kTranscript =
    "(\r\n"
    " A B C 10 20 30) BufCount= 6\r\n"
    "\r\n"
    " A 10\r\n"
    "(\r\n"
    " 30 20 10 C B A) BufCount= 6\r\n"
    "\r\n"
    "(\r\n"
    " A B C 10 20 30) BufCount= 6\r\n"
    "\r\n"
    "(\r\n"
    " 10 20 30 A B C) BufCount= 6\r\n"
    "\r\n"
    " 10 20 30 A B C\r\n";

// `program` (the demonstration unless told otherwise), as a user would start it.
inline TChildSetup Demo(const char* program = DEMO_PATH) {
  TChildSetup setup;
  setup.Program = program;
  return setup;
}

}  // namespace itembuf::test_kit
