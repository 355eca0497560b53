// SPDX-License-Identifier: MIT
// The pipe's operations that both platforms' C runtimes spell alike; making one, and reading
// what has arrived without waiting, are each platform's own (pipe_posix.cc, pipe_windows.cc).
#include <unistd.h>

#include <algorithm>

#include "testing/pipe.h"

namespace itembuf::test_kit {

TPipe::~TPipe() {
  CloseRead();
  CloseWrite();
}

void TPipe::CloseRead() {
  if (Read >= 0) ::close(Read);
  Read = -1;
}

void TPipe::CloseWrite() {
  if (Write >= 0) ::close(Write);
  Write = -1;
}

bool TPipe::Send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 16));
    const auto written = ::write(Write, bytes.data(), chunk);
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace itembuf::test_kit
