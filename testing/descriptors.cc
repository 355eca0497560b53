// SPDX-License-Identifier: MIT
#include "testing/descriptors.h"

#include <stdlib.h>
#include <termios.h>

#include <stdexcept>

namespace itembuf::test_kit {

std::size_t FillPipe(int fd) {
  if (::fcntl(fd, F_SETPIPE_SZ, 4096) < 0) throw std::runtime_error("F_SETPIPE_SZ failed");
  // Kept so that the descriptor gets its former mode back afterwards.
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, 'f');
  std::size_t filled = 0;
  // Ends when the full pipe makes the non-blocking write return -1; a blocking write would wait
  // here for a reader. With a 4096-byte pipe, one write succeeds and the result is 4096.
  for (ssize_t written; (written = ::write(fd, filler.data(), filler.size())) > 0;) {
    filled += static_cast<std::size_t>(written);
  }
  ::fcntl(fd, F_SETFL, flags);
  return filled;
}

TTerminal::TTerminal() {
  Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // Copied at once, since ptsname returns static storage that a later call may overwrite.
  SlaveName = ::ptsname(Master);
  Slave = ::open(SlaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Slave < 0) throw std::runtime_error("cannot open " + SlaveName);
  struct termios mode {};
  ::tcgetattr(Slave, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(Slave, TCSANOW, &mode);
}

TTerminal::~TTerminal() {
  if (Slave >= 0) ::close(Slave);
  // After ReleaseMaster this is -1, so the caller's descriptor stays open.
  if (Master >= 0) ::close(Master);
}

}  // namespace itembuf::test_kit
