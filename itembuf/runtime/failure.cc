#include "itembuf/runtime/failure.h"

#include <cstdio>

namespace itembuf {

Exception::Exception(const char* kind, const char* message, const void* address) noexcept
    : FKind(kind), FAddress(address), FMessage{} {
  std::snprintf(FMessage, sizeof FMessage, "%s", message);
}

void FormatIOErrorMessage(int code, char* out, std::size_t size) noexcept {
  struct Known {
    int code;
    const char* message;
  };
  static constexpr Known kKnown[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"},
  };
  for (const Known& known : kKnown) {
    if (known.code == code) {
      std::snprintf(out, size, "%s", known.message);
      return;
    }
  }
  std::snprintf(out, size, "I/O error %d", code);
}

EInOutError::EInOutError(int code, const void* address) noexcept
    : Exception("EInOutError", "", address), FCode(code) {
  FormatIOErrorMessage(code, MessageBuffer(), kMessageSize);
}

EOutOfMemory::EOutOfMemory(const void* address) noexcept
    : Exception("EOutOfMemory", "Out of memory", address) {}

EAbstractError::EAbstractError(const void* address) noexcept
    : Exception("EAbstractError", "Abstract Error", address) {}

}  // namespace itembuf
