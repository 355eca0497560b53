// SPDX-License-Identifier: MIT
// POSIX descriptors the tests write to and read back from: a full pipe, a pseudo-terminal.
// Test-only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace itembuf::test_kit {

// Shrinks the pipe whose writing end is `fd` to one page and fills it with 'f' bytes, so that
// the next write blocks (or meets EAGAIN); returns the bytes put in.
std::size_t FillPipe(int fd);

// A pseudo-terminal in raw mode (no translation of line ends): the program side is a
// character device, the test reads what reached it from the other side.
struct TTerminal {
  int Master = -1;
  int Slave = -1;
  std::string SlaveName;
  TTerminal();
  ~TTerminal();
  TTerminal(const TTerminal&) = delete;
  TTerminal& operator=(const TTerminal&) = delete;
  // Hands the master side over to the caller, who closes it.
  int ReleaseMaster() { return std::exchange(Master, -1); }
};

}  // namespace itembuf::test_kit
