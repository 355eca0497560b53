# SPDX-License-Identifier: MIT
# The test kit's pieces that start programs and read their handles (process.h, report.h,
# files.h), and the process tests' program built on them: code for the build machine that
# needs GoogleTest and POSIX, never itembuf. A native build includes this from testing/; a
# cross build includes it from the process tests' own project (demo/tests/host), which it
# builds for the build machine.
set(_kit ${CMAKE_CURRENT_LIST_DIR})
add_library(itembuf_process_kit STATIC
  ${_kit}/process.cc ${_kit}/descriptors.cc ${_kit}/files.cc ${_kit}/symbols.cc)
target_include_directories(itembuf_process_kit PUBLIC ${_kit}/..)
# Where the sources are: the builds name them by a fixed prefix (ItembufOptions.cmake), which
# NamedStatement maps back here.
get_filename_component(_root ${_kit}/.. ABSOLUTE)
target_compile_definitions(itembuf_process_kit PRIVATE "ITEMBUF_TEST_SOURCE_ROOT=\"${_root}\"")
target_link_libraries(itembuf_process_kit PUBLIC GTest::gtest)

# itembuf_add_process_test(COLUMN_DIR): the process tests' table, against the program under
# test whose paths the build wrote into COLUMN_DIR/program_under_test_paths.h.
function(itembuf_add_process_test column_dir)
  set(_tests ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../demo/tests)
  add_executable(process_test ${_tests}/process_test.cc ${_tests}/transcript_cases.cc
    ${_tests}/failure_cases.cc ${_tests}/program_name_cases.cc ${_tests}/fatal_path_cases.cc
    ${_tests}/program_under_test.cc)
  target_include_directories(process_test PRIVATE ${column_dir})
  target_link_libraries(process_test PRIVATE itembuf_process_kit GTest::gtest_main)
endfunction()
