// Descriptors the channel tests write to and read back from.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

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

// Leaves no pending error behind a test, whatever it did.
struct TNoPendingError {
  ~TNoPendingError() { ClearIOError(); }
};

}  // namespace itembuf::test_kit
