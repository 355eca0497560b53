#include "testing/capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "itembuf/runtime/text_out.h"

namespace itembuf::test_kit {

namespace {
// A pipe that the test reads without blocking; both ends are closed with it.
struct TCapturePipe {
  int Read = -1;
  int Write = -1;
  TCapturePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    Read = fds[0];
    Write = fds[1];
    ::fcntl(Read, F_SETFL, O_NONBLOCK);
  }
  ~TCapturePipe() {
    ::close(Read);
    ::close(Write);
  }
  TCapturePipe(const TCapturePipe&) = delete;
  TCapturePipe& operator=(const TCapturePipe&) = delete;
};

std::string Arrived(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}
}  // namespace

std::string Printed(const TItem& item, bool flushAfter) {
  TCapturePipe pipe;
  // Declared after the pipe, so that the channel is gone, its last flush made into the open
  // pipe, before the pipe closes, also when Print raises: no error is left pending.
  TTextOut channel(pipe.Write);
  item.Print(channel);
  if (flushAfter) channel.Flush();
  return Arrived(pipe.Read);
}

}  // namespace itembuf::test_kit
