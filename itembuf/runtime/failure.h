// The three fatal failures of the system, as exceptions that only the program's top-level
// handler (fatal.h) catches.
//
// Every failure carries its kind name ("EInOutError", "EOutOfMemory", "EAbstractError"), its
// message and the code address where it was raised. All of it lives inside the object: making,
// copying or reporting a failure never allocates, so an exhausted heap can still be reported
// (libstdc++ takes exception objects from its emergency pool when malloc fails).
#pragma once

#include <cstddef>
#include <exception>

#include "itembuf/platform.h"

namespace itembuf {

// A code address for a failure report: the instruction that made the call which raised.
// `returnAddress` is what __builtin_return_address(0) gave the raising function.
inline const void* CallSite(const void* returnAddress) noexcept {
  // One byte back lands inside the call instruction, so addr2line names the calling line
  // rather than the line after it.
  return static_cast<const char*>(returnAddress) - 1;
}

class ITEMBUF_EXPORT Exception : public std::exception {
 public:
  // The kind name, as the failure report prints it.
  const char* KindName() const noexcept { return FKind; }
  // The message, without a trailing full stop unless the message has one itself.
  const char* what() const noexcept override { return FMessage; }
  // Where the failure was raised; nullptr when unknown.
  const void* Address() const noexcept { return FAddress; }

 protected:
  Exception(const char* kind, const char* message, const void* address) noexcept;
  char* MessageBuffer() noexcept { return FMessage; }
  static constexpr std::size_t kMessageSize = 48;

 private:
  const char* FKind;
  const void* FAddress;
  char FMessage[kMessageSize];
};

// A failed check of text input or output. Code() is the system's error code, or 103 (channel
// not open), 104 (standard input unusable) or 105 (standard output unusable).
class ITEMBUF_EXPORT EInOutError final : public Exception {
 public:
  EInOutError(int code, const void* address) noexcept;
  int Code() const noexcept { return FCode; }

 private:
  int FCode;
};

// A heap allocation that could not be served.
class ITEMBUF_EXPORT EOutOfMemory final : public Exception {
 public:
  explicit EOutOfMemory(const void* address) noexcept;
};

// A request for an operation that the object's class does not supply.
class ITEMBUF_EXPORT EAbstractError final : public Exception {
 public:
  explicit EAbstractError(const void* address) noexcept;
};

// The message of EInOutError for `code`, written into `out`. REQUIRES: size >= 32.
ITEMBUF_EXPORT void FormatIOErrorMessage(int code, char* out, std::size_t size) noexcept;

}  // namespace itembuf
