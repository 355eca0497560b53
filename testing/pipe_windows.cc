// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "testing/pipe.h"

namespace itembuf::test_kit {

namespace {
constexpr unsigned kCapacity = 65536;
}

// Binary, so that the C runtime translates nothing; not inherited by child processes.
TPipe::TPipe() {
  int fds[2];
  if (::_pipe(fds, kCapacity, _O_BINARY | _O_NOINHERIT) == 0) {
    Read = fds[0];
    Write = fds[1];
  }
}

// An anonymous pipe cannot be made non-blocking: read only what PeekNamedPipe says is there.
std::string TPipe::Arrived() const {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(Read));
  std::string all;
  DWORD available = 0;
  while (::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char chunk[4096];
    DWORD got = 0;
    if (!::ReadFile(handle, chunk, available < sizeof chunk ? available : sizeof chunk, &got,
                    nullptr) ||
        got == 0) {
      break;
    }
    all.append(chunk, got);
  }
  return all;
}

}  // namespace itembuf::test_kit
