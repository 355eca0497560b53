// SPDX-License-Identifier: MIT
/// @file
/// What the library needs of its compiler and platform, and the export macro of its symbols.
/// Every public header includes this first, so that a wrong setting stops the build with one
/// message rather than pages of errors from the headers that follow.
#pragma once

#if !defined(__cplusplus) || __cplusplus < 202002L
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
