// SPDX-License-Identifier: MIT
#include "itembuf/runtime/internal/device.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace itembuf {

TDevice ProbeDevice(int fd) noexcept {
  TDevice device;
  struct stat info {};
  // When fstat fails, as on a closed descriptor, the defaults go back: not open, and every
  // capability false.
  if (::fstat(fd, &info) != 0) return device;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return device;
  // The access mode is a field to compare, not bits to test: O_RDONLY is 0 on Linux.
  const int access = flags & O_ACCMODE;
  device.Open = true;
  device.Readable = access == O_RDONLY || access == O_RDWR;
  device.Writable = access == O_WRONLY || access == O_RDWR;
  device.CharDevice = S_ISCHR(info.st_mode);
  device.Seekable = S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
  return device;
}

}  // namespace itembuf
