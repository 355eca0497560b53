// SPDX-License-Identifier: MIT
/// @file
/// What the library needs of its compiler and platform, and the export macro of its symbols.
/// Every public header includes this first, so that a wrong setting stops the build with one
/// message rather than pages of errors from the headers that follow.
#pragma once

// MSVC keeps __cplusplus at 199711L unless /Zc:__cplusplus is given; _MSVC_LANG is its real one.
#if defined(_MSVC_LANG)
/// The C++ version the compiler gives: _MSVC_LANG under MSVC, __cplusplus elsewhere.
#define ITEMBUF_CPLUSPLUS _MSVC_LANG
#elif defined(__cplusplus)
/// The C++ version the compiler gives: _MSVC_LANG under MSVC, __cplusplus elsewhere.
#define ITEMBUF_CPLUSPLUS __cplusplus
#else
/// No C++ compiler at all.
#define ITEMBUF_CPLUSPLUS 0L
#endif
#if ITEMBUF_CPLUSPLUS < 202002L
#error "itembuf needs C++20: compile with -std=c++20 or later"
// A missing header ends the compilation here, before the rest of itembuf is read.
#include <itembuf-needs-cxx20>
#endif

#if !defined(__linux__) && !defined(_WIN32)
#error "itembuf supports Linux with glibc and Windows"
#include <itembuf-needs-linux-or-windows>
#endif

// An item kind's Compare tests the other item's class at run time (dynamic_cast), which the
// program's own kinds support only with their type information.
#if !defined(__GXX_RTTI) && !defined(_CPPRTTI)
#error "itembuf needs RTTI: item kinds compare by a run-time class test; drop -fno-rtti"
#include <itembuf-needs-rtti>
#endif

#include "itembuf/export.h"  // IWYU pragma: export

/// @name What the headers need of the compiler, spelled for GCC and clang, and for MSVC
/// The failure report's address rests on the first two: a check forced inline, so that each
/// has its own address, and a raise never inlined, so that its return address is the check's.
/// @{
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define ITEMBUF_ALWAYS_INLINE [[msvc::forceinline]]
#define ITEMBUF_NOINLINE [[msvc::noinline]]
#define ITEMBUF_COLD
#define ITEMBUF_RETURNS_NONNULL
#define ITEMBUF_RETURN_ADDRESS() _ReturnAddress()
#define ITEMBUF_COMPILER_BARRIER() _ReadWriteBarrier()
#else
/// Forces a function inline.
#define ITEMBUF_ALWAYS_INLINE [[gnu::always_inline]]
/// Keeps a function out of line.
#define ITEMBUF_NOINLINE [[gnu::noinline]]
/// Marks a function rarely called.
#define ITEMBUF_COLD [[gnu::cold]]
/// Says that a function never returns nil.
#define ITEMBUF_RETURNS_NONNULL [[gnu::returns_nonnull]]
/// The calling function's return address: for CallSite (failure.h).
#define ITEMBUF_RETURN_ADDRESS() __builtin_return_address(0)
/// A barrier the compiler does not move code across (no instruction).
#define ITEMBUF_COMPILER_BARRIER() asm volatile("")
#endif
/// @}

/// @name Exceptions or none, written once
/// The library builds with C++ exceptions or without them (ITEMBUF_EXCEPTIONS). Its code says
/// try, catch and throw through these, so that no function body tests for exceptions. Without
/// exceptions a try block always runs and a handler never does (it is still compiled, its
/// variable bound to nothing that is ever read); a throw ends the process, as the standard
/// library does there.
/// @{
#if defined(__cpp_exceptions) || defined(_CPPUNWIND)
/// Whether this compilation has C++ exceptions.
#define ITEMBUF_HAS_EXCEPTIONS 1
/// Opens a try block.
#define ITEMBUF_TRY try
/// A handler for `declaration`, which names its variable.
#define ITEMBUF_CATCH(declaration) catch (declaration)
/// Throws `object`.
#define ITEMBUF_THROW(object) throw object
#else
#include <cstdlib>
#define ITEMBUF_HAS_EXCEPTIONS 0
#define ITEMBUF_TRY if (true)
#define ITEMBUF_CATCH(declaration) \
  else if ([[maybe_unused]] declaration = ::itembuf::detail::TNoException{}; false)
#define ITEMBUF_THROW(object) ::std::abort()
namespace itembuf::detail {
/// What a handler's variable is bound to without exceptions: the handler never runs.
struct TNoException {
  template <class T>
  [[noreturn]] operator T&() const noexcept {
    ::std::abort();
  }
};
}  // namespace itembuf::detail
#endif
/// @}
