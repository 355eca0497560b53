// Thin wrappers over read(2) and write(2) that take the retries POSIX leaves to the caller.
// They report errors as values (errno codes) and never allocate.
#pragma once

#include <cstddef>

namespace itembuf::posix {

// Writes all `size` bytes, retrying after EINTR and short writes. Returns 0, or the errno of
// the first real failure (bytes before it are written).
int WriteAll(int fd, const void* data, std::size_t size) noexcept;

// The result of one read: `count` bytes (0 at end of input), or `error` != 0.
struct ReadResult {
  std::size_t count;
  int error;
};

// One read(2) of at most `size` bytes, retried after EINTR.
ReadResult ReadSome(int fd, void* data, std::size_t size) noexcept;

}  // namespace itembuf::posix
