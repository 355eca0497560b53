#include "itembuf/runtime/internal/device.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>

namespace itembuf {

TDevice ProbeDevice(int fd) noexcept {
  TDevice device;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return device;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return device;
  const int access = flags & O_ACCMODE;
  device.Open = true;
  device.Readable = access == O_RDONLY || access == O_RDWR;
  device.Writable = access == O_WRONLY || access == O_RDWR;
  device.CharDevice = S_ISCHR(info.st_mode);
  device.Stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
  return device;
}

void IgnoreDefaultSigpipe() noexcept {
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace itembuf
