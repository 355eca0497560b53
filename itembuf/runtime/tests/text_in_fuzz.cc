// SPDX-License-Identifier: MIT
// Fuzzes the line read: arbitrary bytes, delivered in arbitrary chunks (one read(2) each, over
// a packet socket that keeps the chunk boundaries), against a model of the end-of-line rules.
// Input: the first byte seeds the chunk sizes, the rest is what standard input holds.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>

#include "itembuf/runtime/io_error.h"
#include "itembuf/runtime/text_in.h"
#include "testing/fuzz_check.h"

namespace {
constexpr unsigned char kEndOfFile = 26;

// The rules, on the whole input at once: a line ends at LF, at CR LF, before byte 26, or at
// the end; a CR followed by anything else is dropped and the line goes on.
struct TLineModel {
  std::string_view Input;
  std::size_t Position = 0;

  bool Eof() const {
    return Position == Input.size() || static_cast<unsigned char>(Input[Position]) == kEndOfFile;
  }
  void ReadLn() {
    while (!Eof()) {
      const char byte = Input[Position++];
      if (byte == '\n') return;
      if (byte == '\r' && Position < Input.size() && Input[Position] == '\n') {
        ++Position;
        return;
      }
    }
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  const unsigned seed = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return 0;
  // Chunks of 1 to 16 bytes, sized by the seed and the bytes themselves, sent by a thread of
  // their own, so that the socket's capacity never matters.
  std::thread writer([&] {
    for (std::size_t at = 0, turn = 0; at < input.size(); ++turn) {
      const std::size_t chunk = 1 + (seed + turn * 7 + static_cast<unsigned char>(input[at])) % 16;
      const std::size_t length = chunk < input.size() - at ? chunk : input.size() - at;
      if (::send(fds[1], input.data() + at, length, MSG_NOSIGNAL) < 0) break;
      at += length;
    }
    ::shutdown(fds[1], SHUT_WR);
  });

  {
    itembuf::TTextIn in(fds[0]);
    TLineModel model{input};
    for (int lines = 0; lines <= static_cast<int>(input.size()) + 1; ++lines) {
      FUZZ_CHECK(in.Eof() == model.Eof());
      if (model.Eof()) break;
      in.ReadLn();
      model.ReadLn();
    }
    in.ReadLn();  // at the end, a line read stays there
    FUZZ_CHECK(in.Eof());
    FUZZ_CHECK(itembuf::PendingIOError() == 0);
  }
  ::shutdown(fds[0], SHUT_RDWR);  // a writer still sending stops
  writer.join();
  ::close(fds[0]);
  ::close(fds[1]);
  return 0;
}
