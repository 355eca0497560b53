// SPDX-License-Identifier: MIT
// The write loop over WriteFile, which takes the partial writes Windows leaves to the caller.
// It reports errors as values (GetLastError codes) and never allocates. Windows has no
// interrupted calls to retry. A pipe in non-blocking mode (PIPE_NOWAIT) that is full accepts 0
// bytes without an error: that is sys::kWroteNothing, not a retry that would spin.
//
// The loop is a template over the call, so that a test can hand it any sequence of results;
// the product's call is TWin32Calls.
#pragma once

#include <windows.h>

#include <cstddef>

#include "itembuf/runtime/internal/io_result.h"

namespace itembuf::windows {

struct TWin32Calls {
  static BOOL Write(HANDLE handle, const void* data, DWORD size, DWORD* written) noexcept {
    return ::WriteFile(handle, data, size, written, nullptr);
  }
  static DWORD LastError() noexcept { return ::GetLastError(); }
};

// One WriteFile or ReadFile moves at most a DWORD's worth.
inline DWORD Chunk(std::size_t size) noexcept {
  return size > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<DWORD>(size);
}

// Writes all `size` bytes. Returns 0, or the code of the first failure (the bytes before it are
// written), or sys::kWroteNothing.
template <class TCalls = TWin32Calls>
int WriteAll(HANDLE handle, const void* data, std::size_t size) noexcept {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!TCalls::Write(handle, next, Chunk(size), &written)) {
      return static_cast<int>(TCalls::LastError());
    }
    if (written == 0) return sys::kWroteNothing;
    next += written;
    size -= written;
  }
  return 0;
}

}  // namespace itembuf::windows
