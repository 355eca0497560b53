// SPDX-License-Identifier: MIT
#include "itembuf/runtime/failure.h"

#include <string_view>

#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/internal/failure_kinds.h"
#include "itembuf/runtime/internal/text_builder.h"

namespace itembuf {

// Fills the failure objects without the heap: each constructor passes kind, text and address to
// the base, which copies the text into its own array but keeps the kind as a pointer, so that
// string must outlive the object.
Exception::Exception(const char* kind, const char* message, const void* address) noexcept
    : FKind(kind), FAddress(address) {
  TTextBuilder(FMessage, sizeof FMessage).Add(message);
}

void FormatIOErrorMessage(int code, char* out, std::size_t size) noexcept {
  ITEMBUF_ASSERT(out != nullptr && size >= 32);
  // The texts in place rather than pointed to: a table of pointers is relocated at every
  // start of a position-independent program.
  struct Known {
    int code;
    // The longest text, "Read beyond end of file", has 23 characters and fills this exactly with
    // its NUL.
    char message[24];
  };
  static constexpr Known kKnown[] = {
      {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"},
  };
  TTextBuilder text(out, size);
  for (const Known& known : kKnown) {
    if (known.code == code) {
      text.Add(static_cast<const char*>(known.message));
      return;
    }
  }
  // Code 103 is not in the table and gives "I/O error 103"; even the lowest 32-bit code needs only
  // 22 bytes, NUL included.
  text.Add("I/O error ").AddInt(code);
}

EInOutError::EInOutError(int code, const void* address) noexcept
    : Exception(detail::kInOutErrorKind, "", address), FCode(code) {
  // Formatted in the body, since the base must first have constructed the buffer.
  FormatIOErrorMessage(code, MessageBuffer(), kMessageSize);
}

EOutOfMemory::EOutOfMemory(const void* address) noexcept
    : Exception(detail::kOutOfMemoryKind, detail::kOutOfMemoryMessage, address) {}

EAbstractError::EAbstractError(const void* address) noexcept
    : Exception(detail::kAbstractErrorKind, detail::kAbstractErrorMessage, address) {}

}  // namespace itembuf
