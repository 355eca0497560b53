// SPDX-License-Identifier: MIT
// Descriptors the tests write to and read back from: a pipe, a pseudo-terminal; and a guard
// that no test leaves an I/O error pending. Test-only.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "itembuf/runtime/io_error.h"

namespace itembuf::test_kit {

// A pipe whose reading end never blocks, so a test sees exactly what has been written so far.
struct TPipe {
  int Read = -1;
  int Write = -1;
  TPipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      Read = fds[0];
      Write = fds[1];
      ::fcntl(Read, F_SETFL, O_NONBLOCK);
    }
  }
  ~TPipe() {
    CloseRead();
    CloseWrite();
  }
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;
  void CloseRead() {
    if (Read >= 0) ::close(Read);
    Read = -1;
  }
  void CloseWrite() {
    if (Write >= 0) ::close(Write);
    Write = -1;
  }
  // Everything that has arrived so far.
  std::string Arrived() const {
    std::string all;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(Read, chunk, sizeof chunk)) > 0)
      all.append(chunk, static_cast<std::size_t>(got));
    return all;
  }
};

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

// Leaves no pending error behind a test, whatever it did.
struct TNoPendingError {
  ~TNoPendingError() { ClearIOError(); }
};

}  // namespace itembuf::test_kit
