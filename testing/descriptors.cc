#include "testing/descriptors.h"

#include <stdlib.h>
#include <termios.h>

#include <stdexcept>

namespace itembuf::test_kit {

TTerminal::TTerminal() {
  Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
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
  if (Master >= 0) ::close(Master);
}

}  // namespace itembuf::test_kit
