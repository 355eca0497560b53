#include "itembuf/runtime/failure.h"

#include <cstdio>

#include "itembuf/runtime/contract.h"
#include "itembuf/runtime/internal/raise.h"

namespace itembuf {

namespace detail {
namespace {
constinit thread_local TRaisedFailure tRaising{EFailureKind::None, 0, nullptr};

void Keep(EFailureKind kind, int code, const void* address) noexcept {
  tRaising = {kind, code, address};
}
}  // namespace

// Each failure is constructed in the exception's own memory, so its constructor clears the
// record only when the throw could be made.
void RaiseInOutError(int code, const void* address) {
  Keep(EFailureKind::InOutError, code, address);
  throw EInOutError(code, address);
}

void RaiseOutOfMemory(const void* address) {
  Keep(EFailureKind::OutOfMemory, 0, address);
  throw EOutOfMemory(address);
}

void RaiseAbstractError(const void* address) {
  Keep(EFailureKind::AbstractError, 0, address);
  throw EAbstractError(address);
}

TRaisedFailure TakeUnthrownFailure() noexcept {
  const TRaisedFailure failure = tRaising;
  tRaising.Kind = EFailureKind::None;
  return failure;
}
}  // namespace detail

Exception::Exception(const char* kind, const char* message, const void* address) noexcept
    : FKind(kind), FAddress(address), FMessage{} {
  detail::tRaising.Kind = detail::EFailureKind::None;
  std::snprintf(FMessage, sizeof FMessage, "%s", message);
}

void FormatIOErrorMessage(int code, char* out, std::size_t size) noexcept {
  ITEMBUF_ASSERT(out != nullptr && size >= 32);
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
