# SPDX-License-Identifier: MIT
# What the Linux cross toolchains share: Debian's cross compiler for the target that
# _itembuf_triple names (its g++-TRIPLE package), its libraries under /usr/TRIPLE, and the
# programs run under qemu-user with that folder as their root for the dynamic loader. Included
# by the toolchain file of each target.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${_itembuf_triple})
set(CMAKE_C_COMPILER ${_itembuf_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_itembuf_triple}-g++)
# By its whole path: the process tests start it themselves, without a search of PATH.
find_program(ITEMBUF_QEMU qemu-${_itembuf_qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ITEMBUF_QEMU};-L;/usr/${_itembuf_triple})
set(CMAKE_FIND_ROOT_PATH /usr/${_itembuf_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
