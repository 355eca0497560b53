// SPDX-License-Identifier: MIT
// TPipe: a pipe the tests write to and read back from, as two C runtime descriptors (on POSIX,
// plain descriptors), so that a channel can be made over either end; and TNoPendingError, a
// guard that no test leaves an I/O error pending. Test-only; one implementation per platform
// (pipe_posix.cc, pipe_windows.cc).
#pragma once

#include <string>
#include <string_view>

#include "itembuf/runtime/io_error.h"

namespace itembuf::test_kit {

class TPipe {
 public:
  TPipe();
  ~TPipe();
  TPipe(const TPipe&) = delete;
  TPipe& operator=(const TPipe&) = delete;

  void CloseRead();
  void CloseWrite();
  // Writes all of `bytes` into the pipe; whether it could.
  bool Send(std::string_view bytes) const;
  // Everything that has arrived so far, without waiting for more.
  [[nodiscard]] std::string Arrived() const;

  int Read = -1;
  int Write = -1;
};

// Leaves no pending error behind a test, whatever it did.
struct TNoPendingError {
  ~TNoPendingError() { ClearIOError(); }
};

}  // namespace itembuf::test_kit
