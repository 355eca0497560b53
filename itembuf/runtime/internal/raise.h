// How the library raises its failures (failure.h), so that an exhausted heap cannot stop the
// report.
//
// Throwing needs memory for the exception, which the C++ runtime takes from the heap or from
// an emergency pool, itself allocated when the process starts and empty when the heap was
// exhausted even then. So before it throws, each Raise function keeps what the failure is in a
// record of the thread's own that exists from the start. The failure's constructor, which runs
// only once the exception's memory is there, clears the record; when the runtime cannot
// allocate and calls std::terminate instead, the program entry's terminate handler (fatal.cc)
// finds the record and reports the failure from it.
#pragma once

#include <cstdint>

namespace itembuf::detail {

enum class EFailureKind : std::uint8_t { None, InOutError, OutOfMemory, AbstractError };

// A failure on its way to being thrown.
struct TRaisedFailure {
  EFailureKind Kind;
  int Code;  // EInOutError's
  const void* Address;
};

[[noreturn, gnu::cold]] void RaiseInOutError(int code, const void* address);
[[noreturn, gnu::cold]] void RaiseOutOfMemory(const void* address);
[[noreturn, gnu::cold]] void RaiseAbstractError(const void* address);

// The failure whose exception could not be made, taken out of the record; Kind None when there
// is none.
TRaisedFailure TakeUnthrownFailure() noexcept;

}  // namespace itembuf::detail
