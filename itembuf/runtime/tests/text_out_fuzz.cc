// SPDX-License-Identifier: MIT
// Fuzzes the output channel: arbitrary sequences of its operations against a model of the
// 128-byte buffer and the flush rules. Over a packet socket (not a character device) every
// write-out is one packet, so the chunks are compared one by one; over /dev/null (a character
// device) the bytes still buffered are compared after each operation.
// Input: byte 0 picks the device; then each operation is an opcode byte and its operands.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_out.h"
#include "testing/fuzz_check.h"

namespace {
constexpr std::size_t kSize = itembuf::TTextOut::kBufferSize;

struct TChannelModel {
  bool CharDevice = false;
  std::string Buffer;
  std::vector<std::string> Chunks;

  void Write(const std::string& bytes) {
    for (char byte : bytes) {
      Buffer += byte;
      if (Buffer.size() == kSize) Flush();
    }
  }
  void Flush() {
    if (!Buffer.empty()) Chunks.push_back(Buffer);
    Buffer.clear();
  }
  void WriteLn() {
    Write("\r\n");
    if (CharDevice) Flush();
  }
};

// Reads every packet that has arrived, each a write-out of the channel.
void Collect(int fd, std::vector<std::string>& chunks) {
  char chunk[4096];
  ssize_t got;
  while ((got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
    chunks.emplace_back(chunk, static_cast<std::size_t>(got));
  }
}

bool OpenDevice(bool charDevice, int& writeFd, int& readFd) {
  if (charDevice) {
    writeFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return writeFd >= 0;
  }
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return false;
  readFd = fds[0];
  writeFd = fds[1];
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const bool charDevice = (data[0] & 1) != 0;
  int writeFd = -1, readFd = -1;
  if (!OpenDevice(charDevice, writeFd, readFd)) return 0;
  TChannelModel model{charDevice, {}, {}};
  std::vector<std::string> arrived;
  {
    itembuf::TTextOut out(writeFd);
    FUZZ_CHECK(out.IsCharDevice() == charDevice);
    for (std::size_t at = 1; at < size;) {
      const std::uint8_t op = data[at++];
      const std::uint8_t a = at < size ? data[at] : 0;
      const std::uint8_t b = at + 1 < size ? data[at + 1] : 0;
      switch (op % 6) {
        case 0:  // a character in a field
          out.WriteChar(static_cast<char>(a), b % 200);
          model.Write(std::string(b % 200 > 1 ? b % 200 - 1u : 0u, ' ') + static_cast<char>(a));
          at += 2;
          break;
        case 1:
          out.WriteChar(static_cast<char>(a));
          model.Write(std::string(1, static_cast<char>(a)));
          at += 1;
          break;
        case 2: {  // a string of up to 300 bytes, taken from the input after its length
          const std::size_t rest = at + 1 < size ? size - at - 1 : 0;
          const std::size_t length = std::min<std::size_t>(a * 300u / 255u, rest);
          const std::string text(reinterpret_cast<const char*>(data) + at + 1, length);
          out.WriteStr(text);
          model.Write(text);
          at += 1 + length;
          break;
        }
        case 3: {
          std::uint32_t bits = 0;
          for (int i = 0; i < 4 && at < size; ++i) bits = bits << 8 | data[at++];
          const auto value = static_cast<std::int32_t>(bits);
          out.WriteInt(value);
          model.Write(std::to_string(value));
          break;
        }
        case 4:
          out.WriteLn();
          model.WriteLn();
          break;
        default:
          out.Flush();
          model.Flush();
          break;
      }
      FUZZ_CHECK(itembuf::PendingIOError() == 0);
      FUZZ_CHECK(out.Buffered() == model.Buffer.size());
      if (!charDevice) Collect(readFd, arrived);
    }
    if (!charDevice) FUZZ_CHECK(arrived == model.Chunks);
  }
  ::close(writeFd);
  if (readFd >= 0) ::close(readFd);
  return 0;
}
