# itembuf_add_test(NAME source... [LIBS lib...]): a GoogleTest executable whose tests CTest
# finds when it runs them.
function(itembuf_add_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} itembuf_test_main)
  itembuf_use_options(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
endfunction()
