// Facts about the running program file that a failure report needs, found without heap memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace itembuf {

// `address` relative to the load address of the program file or shared object that holds it,
// which is what `addr2line -e FILE` expects; the address itself when no loaded object holds it.
std::uintptr_t RelativeCodeAddress(const void* address) noexcept;

// The name of the program file without its directory, written into `out` (NUL-terminated,
// cut to `size` - 1 bytes). Returns `out`.
const char* ProgramFileName(char* out, std::size_t size) noexcept;

}  // namespace itembuf
