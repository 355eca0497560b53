#include "capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "itembuf/runtime/text_out.h"

namespace itembuf::testing {

std::string Printed(const TItem& item, bool flushAfter) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
  std::string bytes;
  {
    TTextOut channel(fds[1]);
    try {
      item.Print(channel);
    } catch (...) {
      ::close(fds[0]);
      ::close(fds[1]);
      throw;
    }
    if (flushAfter) channel.Flush();
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fds[0], chunk, sizeof chunk)) > 0) {
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return bytes;
}

}  // namespace itembuf::testing
