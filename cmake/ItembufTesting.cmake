# SPDX-License-Identifier: MIT
# itembuf_add_test(NAME source... [UNIT] [MAIN target] [LIBS lib...]): a GoogleTest executable
# whose tests CTest finds when it runs them. UNIT marks tests of the library alone, which run in
# one process without starting programs of their own: label "unit", the ThreadSanitizer build's.
# MAIN is its main(): the test kit's (itembuf_test_main, with the installed library) unless
# given.
# Under an emulator the listing starts the emulator too, and wine's first start on a loaded
# machine takes far longer than GoogleTest's five seconds.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(ITEMBUF_DISCOVERY_TIMEOUT 300)
else()
  set(ITEMBUF_DISCOVERY_TIMEOUT 60)
endif()
function(itembuf_add_test name)
  cmake_parse_arguments(ARG "UNIT" "MAIN" "LIBS" ${ARGN})
  if(NOT ARG_MAIN)
    set(ARG_MAIN itembuf_test_main)
  endif()
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${ARG_MAIN})
  # Whether the tests run under qemu-user (a Linux cross build): what only the kernel can show
  # of the program, qemu answers for itself there.
  if(CMAKE_CROSSCOMPILING AND NOT WIN32)
    target_compile_definitions(${name} PRIVATE ITEMBUF_TEST_UNDER_QEMU=1)
  else()
    target_compile_definitions(${name} PRIVATE ITEMBUF_TEST_UNDER_QEMU=0)
  endif()
  itembuf_use_options(${name})
  if(ARG_UNIT)
    set(_labels PROPERTIES LABELS unit)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${ITEMBUF_DISCOVERY_TIMEOUT}
    ${_labels})
endfunction()
