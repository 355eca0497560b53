# SPDX-License-Identifier: MIT
# Cross-compiles for Linux on arm64 (aarch64) with Debian's cross g++; its programs run under
# qemu-aarch64 (qemu-user).
set(_itembuf_triple aarch64-linux-gnu)
set(_itembuf_qemu aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
