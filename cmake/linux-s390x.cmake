# SPDX-License-Identifier: MIT
# Cross-compiles for Linux on big-endian s390x with Debian's cross g++; its programs run under
# qemu-s390x (qemu-user).
set(_itembuf_triple s390x-linux-gnu)
set(_itembuf_qemu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
