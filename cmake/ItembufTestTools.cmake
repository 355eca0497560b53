# SPDX-License-Identifier: MIT
# What the tests need beyond a compiler and CMake. GoogleTest is needed by every test; each
# other tool is needed only by the tests that use it, which are added only where it is found,
# with a message naming what was left out. ITEMBUF_REQUIRE_TEST_TOOLS (on in CI) makes a
# missing tool stop the configure instead, so that nothing is left out there.
find_package(GTest CONFIG QUIET)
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
itembuf_find_test_tool(ITEMBUF_VALGRIND valgrind valgrind "the memcheck run of the program")
itembuf_find_test_tool(ITEMBUF_PKG_CONFIG pkg-config pkg-config "the pkg-config package test")
itembuf_find_test_tool(ITEMBUF_MAKE make make "the pkg-config package test")
itembuf_find_test_tool(ITEMBUF_DPKG_DEB dpkg-deb dpkg "the test of the .deb packages")
itembuf_find_test_tool(ITEMBUF_GIT git git "the test of the README's FetchContent lines")
itembuf_find_test_tool(ITEMBUF_ADDR2LINE addr2line binutils
  "the tests that resolve a report's address")
