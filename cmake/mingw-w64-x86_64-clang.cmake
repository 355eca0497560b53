# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit Windows with clang, against the same mingw-w64 headers, C runtime
# and libstdc++ as the GCC toolchain (mingw-w64-x86_64.cmake), linked by lld: the mingw linker
# cannot merge clang's COMDAT sections with those of the GCC-built libstdc++.
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${_triple})
set(CMAKE_CXX_COMPILER_TARGET ${_triple})
# clang finds the mingw-w64 sysroot itself but not the libstdc++ of Debian's posix GCC; these
# come before any C++ folder clang would look in.
set(_gcc_dir /usr/lib/gcc/${_triple}/12-posix)
set(CMAKE_CXX_FLAGS_INIT
  "-isystem ${_gcc_dir}/include/c++ -isystem ${_gcc_dir}/include/c++/${_triple}")
string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${_gcc_dir}/include/c++/backward")
foreach(_kind EXE SHARED MODULE)
  set(CMAKE_${_kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -pthread -L${_gcc_dir}")
endforeach()
