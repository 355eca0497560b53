// SPDX-License-Identifier: MIT
// Thin wrappers over read(2) and write(2) that take the retries POSIX leaves to the caller.
// They report errors as values (errno codes) and never allocate.
//
// Retried, not errors: EINTR, a short write, and EAGAIN on a descriptor in non-blocking mode
// (a parent process may leave one so), which waits in poll(2) until the descriptor is ready.
// A poll that fails (but for EINTR) is the call's failure, with poll's code, and so is one that
// returns without waiting (0, or no event: a system-call filter can make it so), with EAGAIN:
// retrying without the wait would spin. A write(2) that returns 0 for a non-empty buffer would be
// retried for ever; it fails with sys::kWroteNothing instead.
//
// The loops are templates over the system calls, so that a test can hand them any sequence of
// results; the product's calls are TSystemCalls.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "itembuf/runtime/internal/io_result.h"

namespace itembuf::posix {

using sys::kWroteNothing;

struct TSystemCalls {
  static ssize_t Write(int fd, const void* data, std::size_t size) noexcept {
    return ::write(fd, data, size);
  }
  static ssize_t Read(int fd, void* data, std::size_t size) noexcept {
    return ::read(fd, data, size);
  }
  static int Poll(pollfd* fds, nfds_t count, int timeout) noexcept {
    return ::poll(fds, count, timeout);
  }
};

// What follows `error` of a call on `fd`: 0 to try the call again (after EINTR at once, after
// EAGAIN once `fd` is ready for `events`), or the error to report: `error` itself, or the
// error of a wait that failed.
template <class TCalls>
int RetryAfter(int error, int fd, short events) noexcept {
  if (error == EINTR) return 0;
  if (error != EAGAIN && error != EWOULDBLOCK) return error;
  pollfd watch{fd, events, 0};
  for (;;) {
    const int ready = TCalls::Poll(&watch, 1, -1);
    if (ready > 0 && watch.revents != 0) return 0;
    if (ready >= 0) return EAGAIN;  // it did not wait
    if (errno != EINTR) return errno;
  }
}

// WriteAll's way after a first write that did not write everything: `written` is what that
// write returned, with its errno still set.
template <class TCalls>
[[gnu::noinline, gnu::cold]] int FinishWrite(int fd, const char* next, std::size_t size,
                                             ssize_t written) noexcept {
  for (;;) {
    if (written < 0) {
      if (const int error = RetryAfter<TCalls>(errno, fd, POLLOUT); error != 0) return error;
    } else if (written == 0) {
      return kWroteNothing;
    } else {
      next += written;
      size -= static_cast<std::size_t>(written);
      if (size == 0) return 0;
    }
    written = TCalls::Write(fd, next, size);
  }
}

// Writes all `size` bytes. Returns 0, or the errno of the first real failure (the bytes before
// it are written), or kWroteNothing. The common case, one write that writes everything, is
// inline; the rest is FinishWrite.
template <class TCalls = TSystemCalls>
int WriteAll(int fd, const void* data, std::size_t size) noexcept {
  if (size == 0) return 0;
  const char* next = static_cast<const char*>(data);
  const ssize_t written = TCalls::Write(fd, next, size);
  if (written > 0 && static_cast<std::size_t>(written) == size) [[likely]] {
    return 0;
  }
  return FinishWrite<TCalls>(fd, next, size, written);
}

// One read(2) of at most `size` bytes, retried after EINTR and EAGAIN.
template <class TCalls = TSystemCalls>
sys::TReadResult ReadSome(int fd, void* data, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = TCalls::Read(fd, data, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (const int error = RetryAfter<TCalls>(errno, fd, POLLIN); error != 0) return {0, error};
  }
}

}  // namespace itembuf::posix
