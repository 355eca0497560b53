# What the tests need beyond a compiler and CMake. A missing tool stops the configure here with
# the package that brings it, rather than skipping tests or failing half-way through a run.
find_package(GTest CONFIG QUIET)
if(NOT GTest_FOUND)
  message(FATAL_ERROR "The tests need GoogleTest: install it (Debian: apt-get install "
    "libgtest-dev), or configure with -DITEMBUF_BUILD_TESTS=OFF.")
endif()
include(GoogleTest)

function(itembuf_require_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    message(FATAL_ERROR "The tests need ${program}: install it (Debian: apt-get install "
      "${package}), or configure with -DITEMBUF_BUILD_TESTS=OFF.")
  endif()
endfunction()
itembuf_require_program(ITEMBUF_VALGRIND valgrind valgrind)
itembuf_require_program(ITEMBUF_PKG_CONFIG pkg-config pkg-config)
itembuf_require_program(ITEMBUF_MAKE make make)
itembuf_require_program(ITEMBUF_ADDR2LINE addr2line binutils)
