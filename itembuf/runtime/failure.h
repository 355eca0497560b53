// SPDX-License-Identifier: MIT
/// @file
/// The three fatal failures of the system, and the one way the library raises them.
///
/// Every failure carries its kind name ("EInOutError", "EOutOfMemory", "EAbstractError"), its
/// message and the code address where it was raised, all inside the object: making, copying or
/// reporting a failure never allocates.
///
/// The library raises only through the Raise functions below, and what they do depends on the
/// thread they run on:
///   - on a thread inside RunProgram (fatal.h), the failure is reported where it is raised:
///     standard output is written out, the report goes to standard error and the process exits
///     with status 1 (ReportFatal). Nothing is thrown and nothing unwinds, so neither an
///     exhausted heap nor a small stack can stop the report;
///   - on any other thread the failure is thrown, as the class below, for the caller to catch;
///     in a build of the library without exceptions (ITEMBUF_EXCEPTIONS off) it is reported
///     where it is raised there too.
/// A program's own item kinds raise through the same functions. A `throw EOutOfMemory(...)` of
/// the program's own is an ordinary exception: RunProgram catches and reports it, but only once
/// the C++ runtime has found memory for it.
#pragma once

#include <cstddef>
#include <exception>

#include "itembuf/platform.h"

namespace itembuf {

/// A code address for a failure report: the instruction that made the call which raised.
/// `returnAddress` is what ITEMBUF_RETURN_ADDRESS() (platform.h) gave the raising function.
inline const void* CallSite(const void* returnAddress) noexcept {
  // One byte back lands inside the call instruction, so addr2line names the calling line
  // rather than the line after it.
  return static_cast<const char*>(returnAddress) - 1;
}

/// The base of the three failures: a kind name, a message and an address, kept in the object
/// itself (no heap). Only the failure classes below derive from it.
#ifdef _MSC_VER
#pragma warning(push)
#pragma warning(disable : 4275)  // an exported class with a base of the standard library's
#endif
class ITEMBUF_EXPORT Exception : public std::exception {
 public:
  /// The kind name, as the failure report prints it.
  [[nodiscard]] const char* KindName() const noexcept { return FKind; }
  /// The message, without a trailing full stop unless the message has one itself.
  [[nodiscard]] const char* what() const noexcept override { return FMessage; }
  /// Where the failure was raised; nullptr when unknown.
  [[nodiscard]] const void* Address() const noexcept { return FAddress; }

 protected:
  /// Keeps the first kMessageSize - 1 bytes of `message`.
  Exception(const char* kind, const char* message, const void* address) noexcept;
  /// The message's own storage, for a derived class that formats its message.
  char* MessageBuffer() noexcept { return FMessage; }
  /// The room for a message, its NUL included.
  static constexpr std::size_t kMessageSize = 48;

 private:
  const char* FKind;
  const void* FAddress;
  char FMessage[kMessageSize] = {};
};
#ifdef _MSC_VER
#pragma warning(pop)
#endif

/// A failed check of text input or output. Code() is the system's error code, or 103 (channel
/// not open), 104 (standard input unusable) or 105 (standard output unusable).
class ITEMBUF_EXPORT EInOutError final : public Exception {
 public:
  /// The failure of `code`, raised at `address`; its message is FormatIOErrorMessage's.
  EInOutError(int code, const void* address) noexcept;
  /// The error code the message was made from.
  [[nodiscard]] int Code() const noexcept { return FCode; }

 private:
  int FCode;
};

/// A heap allocation that could not be served.
class ITEMBUF_EXPORT EOutOfMemory final : public Exception {
 public:
  /// "Out of memory", raised at `address`.
  explicit EOutOfMemory(const void* address) noexcept;
};

/// A request for an operation that the object's class does not supply.
class ITEMBUF_EXPORT EAbstractError final : public Exception {
 public:
  /// "Abstract Error", raised at `address`.
  explicit EAbstractError(const void* address) noexcept;
};

/// Raises EInOutError for `code`, as described above, with `address` as where it arose
/// (CallSite gives the raising function's caller). Never returns.
[[noreturn]] ITEMBUF_COLD ITEMBUF_EXPORT void RaiseInOutError(int code, const void* address);
/// Raises EOutOfMemory, as RaiseInOutError does.
[[noreturn]] ITEMBUF_COLD ITEMBUF_EXPORT void RaiseOutOfMemory(const void* address);
/// Raises EAbstractError, as RaiseInOutError does.
[[noreturn]] ITEMBUF_COLD ITEMBUF_EXPORT void RaiseAbstractError(const void* address);

/// The message of EInOutError for `code`, written into `out`. REQUIRES: size >= 32.
ITEMBUF_EXPORT void FormatIOErrorMessage(int code, char* out, std::size_t size) noexcept;

}  // namespace itembuf
