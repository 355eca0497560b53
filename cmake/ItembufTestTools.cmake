# SPDX-License-Identifier: MIT
# What the tests need beyond a compiler and CMake. GoogleTest is needed by every test; each
# other tool is needed only by the tests that use it, which are added only where it is found,
# with a message naming what was left out. ITEMBUF_REQUIRE_TEST_TOOLS (on in CI) makes a
# missing tool stop the configure instead, so that nothing is left out there.
# A cross build, and a build for another C++ library than the system's GoogleTest was built
# for (libc++), compile GoogleTest themselves, from the sources Debian's googletest installs.
option(ITEMBUF_GTEST_FROM_SOURCE "Build GoogleTest from its sources for the tests" OFF)
if((WIN32 AND CMAKE_CROSSCOMPILING) OR ITEMBUF_GTEST_FROM_SOURCE)
  set(ITEMBUF_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build")
  if(NOT EXISTS ${ITEMBUF_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "This build of the tests compiles GoogleTest from its sources: install "
      "them (Debian: apt-get install googletest), or set ITEMBUF_GTEST_SOURCE.")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "")
  set(INSTALL_GTEST OFF CACHE BOOL "")
  add_subdirectory(${ITEMBUF_GTEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL
    SYSTEM)
  set(GTest_FOUND TRUE)
else()
  find_package(GTest CONFIG QUIET)
endif()
if(NOT GTest_FOUND)
  message(FATAL_ERROR "The tests need GoogleTest: install it (Debian: apt-get install "
    "libgtest-dev), or configure with -DITEMBUF_BUILD_TESTS=OFF.")
endif()
include(GoogleTest)

# itembuf_find_test_tool(VARIABLE program package "the tests it serves"): VARIABLE is the tool's
# path, or false when it is missing and may be.
function(itembuf_find_test_tool variable program package tests)
  find_program(${variable} ${program})
  if(${variable})
    return()
  endif()
  if(ITEMBUF_REQUIRE_TEST_TOOLS)
    message(FATAL_ERROR "The tests need ${program}: install it (Debian: apt-get install "
      "${package}), or configure with -DITEMBUF_REQUIRE_TEST_TOOLS=OFF to leave out ${tests}.")
  endif()
  message(STATUS "itembuf: ${program} not found (Debian: ${package}); left out: ${tests}")
endfunction()
if(WIN32)
  # The Windows tests run on the build machine, under the emulator, and resolve addresses in
  # the PE files with the cross binutils.
  itembuf_find_test_tool(ITEMBUF_ADDR2LINE x86_64-w64-mingw32-addr2line binutils-mingw-w64-x86-64
    "the tests that resolve a report's address")
  return()
endif()
if(CMAKE_CROSSCOMPILING)
  # A Linux cross build's tests run under qemu-user, and resolve addresses with the target's
  # binutils (Debian's binutils-TRIPLE, which its cross g++ brings).
  string(REGEX REPLACE "-g\\+\\+$" "" _triple "${CMAKE_CXX_COMPILER}")
  get_filename_component(_triple "${_triple}" NAME)
  itembuf_find_test_tool(ITEMBUF_ADDR2LINE ${_triple}-addr2line binutils-${_triple}
    "the tests that resolve a report's address")
  return()
endif()
itembuf_find_test_tool(ITEMBUF_VALGRIND valgrind valgrind "the memcheck run of the program")
itembuf_find_test_tool(ITEMBUF_PKG_CONFIG pkg-config pkg-config "the pkg-config package test")
itembuf_find_test_tool(ITEMBUF_MAKE make make "the pkg-config package test")
itembuf_find_test_tool(ITEMBUF_DPKG_DEB dpkg-deb dpkg "the test of the .deb packages")
itembuf_find_test_tool(ITEMBUF_MESON meson meson "the test of a Meson project's dependency()")
itembuf_find_test_tool(ITEMBUF_GIT git git "the test of the README's FetchContent lines")
itembuf_find_test_tool(ITEMBUF_ABIDIFF abidiff abigail-tools
  "the comparison of the shared library with the ABI baseline")
itembuf_find_test_tool(ITEMBUF_LINTIAN lintian lintian "the check of the .deb packages")
itembuf_find_test_tool(ITEMBUF_ADDR2LINE addr2line binutils
  "the tests that resolve a report's address")
