/*
 * Loops over write(2) and read(2) that repeat interrupted calls and hand other failures back as
 * errno values.
 */
#include "itembuf/runtime/internal/posix_io.h"

#include <unistd.h>

#include <cerrno>

namespace itembuf::posix {

int WriteAll(int fd, const void* data, std::size_t size) noexcept {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, next, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After a short write, say 3 of 10 bytes, the next call sends the remaining 7.
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

ReadResult ReadSome(int fd, void* data, std::size_t size) noexcept {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    // A count of 0, as at end of input, is also a success.
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

}  // namespace itembuf::posix
