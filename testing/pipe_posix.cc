// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include "testing/pipe.h"

namespace itembuf::test_kit {

// The reading end never blocks, so that a test sees exactly what has been written so far.
TPipe::TPipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    Read = fds[0];
    Write = fds[1];
    ::fcntl(Read, F_SETFL, O_NONBLOCK);
  }
}

std::string TPipe::Arrived() const {
  std::string all;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(Read, chunk, sizeof chunk)) > 0) {
    all.append(chunk, static_cast<std::size_t>(got));
  }
  return all;
}

}  // namespace itembuf::test_kit
