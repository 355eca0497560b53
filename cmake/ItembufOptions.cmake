# SPDX-License-Identifier: MIT
# Compile options for the project's own targets, as an interface target, so that warnings and
# sanitizers stay out of the global flags, out of a parent project and out of the installed
# package.
# The flags are GCC's and clang's; MSVC (untested) gets its own warning level.
add_library(itembuf_options INTERFACE)
if(MSVC)
  target_compile_options(itembuf_options INTERFACE /W4 $<$<BOOL:${ITEMBUF_WERROR}>:/WX>)
else()
  target_compile_options(itembuf_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${ITEMBUF_WERROR}>:-Werror>)
endif()
if(NOT MSVC)
  # The same bytes from any folder: debug information, and __FILE__ in a checked precondition,
  # name the source tree /usr/src/itembuf and the build tree /usr/src/itembuf/build, so that
  # neither the build IDs nor a static library hold the paths of the machine that built them.
  # The build tree's map comes last, which makes it the one taken when the build lies inside
  # the sources. A debugger finds the sources by its own mapping, gdb's
  # `set substitute-path /usr/src/itembuf SOURCE_DIR` for one.
  target_compile_options(itembuf_options INTERFACE
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=/usr/src/itembuf"
    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=/usr/src/itembuf/build")
endif()
if(MINGW)
  # Programs that need only system DLLs: the C and C++ runtimes linked in. An image base below
  # 4 GiB, so that a failure report's 8 digits hold a whole address as linked.
  target_link_options(itembuf_options INTERFACE -static -Wl,--image-base,0x10000000)
endif()
if(ITEMBUF_CHECK_CONTRACTS)
  target_compile_definitions(itembuf_options INTERFACE ITEMBUF_CHECK_CONTRACTS)
endif()
if(ITEMBUF_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(itembuf_options INTERFACE ${_san})
  target_link_options(itembuf_options INTERFACE ${_san})
  # Preconditions are checked in the sanitizer builds, whatever their build type.
  target_compile_definitions(itembuf_options INTERFACE ITEMBUF_CHECK_CONTRACTS)
endif()
if(ITEMBUF_SANITIZE_THREAD)
  if(ITEMBUF_SANITIZE)
    message(FATAL_ERROR "ITEMBUF_SANITIZE and ITEMBUF_SANITIZE_THREAD cannot be combined.")
  endif()
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
  target_compile_options(itembuf_options INTERFACE ${_san})
  target_link_options(itembuf_options INTERFACE ${_san})
endif()
# Stops the configure unless the compiler is clang, which `what` needs.
function(itembuf_require_clang what)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "${what} need clang (-DCMAKE_CXX_COMPILER=clang++).")
  endif()
endfunction()
if(ITEMBUF_COVERAGE)
  itembuf_require_clang("Coverage builds")
  set(_coverage -fprofile-instr-generate -fcoverage-mapping)
  target_compile_options(itembuf_options INTERFACE ${_coverage})
  target_link_options(itembuf_options INTERFACE ${_coverage})
  # The fatal path ends the process with _exit, which skips the profile writer that runs at
  # exit: in a coverage build the path writes the profile itself (system_posix.cc).
  target_compile_definitions(itembuf_options INTERFACE ITEMBUF_WRITE_COVERAGE_AT_FATAL_EXIT=1)
endif()
if(ITEMBUF_BUILD_FUZZERS)
  itembuf_require_clang("The fuzzers")
  # Coverage for the fuzzers in every project target; the fuzzers link libFuzzer themselves.
  target_compile_options(itembuf_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
# valgrind 3.19 cannot read the DWARF 5 that clang 14 emits by default.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(itembuf_options INTERFACE -gdwarf-4)
endif()

# Every project target links this through itembuf_use_options, which keeps it out of the
# export set, and builds as C++20 without extensions.
function(itembuf_use_options target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:itembuf_options>)
  target_compile_features(${target} PRIVATE cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
endfunction()
