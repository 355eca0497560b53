# SPDX-License-Identifier: MIT
# Cross-compiles for Linux on 32-bit x86 (i686) with Debian's cross g++; its programs run under
# qemu-i386 (qemu-user).
set(_itembuf_triple i686-linux-gnu)
set(_itembuf_qemu i386)
# Statically linked: under Debian 12's qemu-i386 (7.2) a dynamically linked program hangs in
# the C library as it starts its first thread; a static one runs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
# An x86-64 kernel with its 32-bit support runs these programs itself: then the process tests
# run them that way too, a column in which resource limits and usage are the program's own,
# not qemu's. The target's dynamic loader is a program of the target that tells it.
if(CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64" AND NOT EXISTS /proc/sys/fs/binfmt_misc/qemu-i386)
  execute_process(COMMAND /usr/${_itembuf_triple}/lib/ld-linux.so.2 --version
    RESULT_VARIABLE _itembuf_runs OUTPUT_QUIET ERROR_QUIET)
  if(_itembuf_runs EQUAL 0)
    set(ITEMBUF_HOST_RUNS_TARGET_PROGRAMS ON)
  endif()
endif()
