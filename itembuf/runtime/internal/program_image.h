// SPDX-License-Identifier: MIT
// Facts about the running program file that a failure report needs, found without heap memory
// and in little stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace itembuf {

// `address` relative to the load address of the program file or shared object that holds it,
// which is what `addr2line -e FILE` expects; the address itself when no loaded object holds it.
std::uintptr_t RelativeCodeAddress(const void* address) noexcept;

// The name of the program file without its directory, written at `out` (NUL-terminated, cut to
// `size` - 1 bytes); returns its length. The name is the running file's (/proc/self/exe) when
// its whole path fits in `size` - 1 bytes, which it uses as room to read the path, and
// otherwise the one execve was given (AT_EXECFN). The kernel's " (deleted)" mark of a program
// file removed since it started is dropped, unless it is the file's real name. Bytes below 32,
// and 127, are written as '?', so that the name cannot break the report's lines.
// REQUIRES: size >= 1.
std::size_t ProgramFileName(char* out, std::size_t size) noexcept;

}  // namespace itembuf
