# SPDX-License-Identifier: MIT
# Cross-compiles for Linux on 32-bit x86 (i686) with Debian's cross g++; its programs run under
# qemu-i386 (qemu-user).
set(_itembuf_triple i686-linux-gnu)
set(_itembuf_qemu i386)
# Statically linked: under Debian 12's qemu-i386 (7.2) a dynamically linked program hangs in
# the C library as it starts its first thread; a static one runs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
