# SPDX-License-Identifier: MIT
# itembuf_add_fuzzer(NAME source... CORPUS folder): a libFuzzer harness. The ordinary test run
# replays the corpus folder through it (test Fuzz.NAME); with ITEMBUF_BUILD_FUZZERS (clang) it
# is also built as the fuzzer NAME_fuzzer, which scripts/fuzz runs.
include_guard(GLOBAL)
set(ITEMBUF_FUZZER_LIST ${PROJECT_BINARY_DIR}/fuzzers.txt)
if(ITEMBUF_BUILD_FUZZERS)
  add_custom_target(itembuf_fuzzers)
  file(WRITE ${ITEMBUF_FUZZER_LIST} "")
endif()

function(itembuf_add_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CORPUS})
  add_executable(${name}_replay ${ARG_UNPARSED_ARGUMENTS} ${PROJECT_SOURCE_DIR}/testing/fuzz_replay.cc)
  target_link_libraries(${name}_replay PRIVATE itembuf_testing)
  itembuf_use_options(${name}_replay)
  # Under wine the build machine's files are on drive Z:.
  set(_replayed ${corpus})
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    set(_replayed Z:${corpus})
  endif()
  add_test(NAME Fuzz.${name} COMMAND ${name}_replay ${_replayed})
  if(ITEMBUF_BUILD_FUZZERS)
    add_executable(${name}_fuzzer ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name}_fuzzer PRIVATE itembuf_testing)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    itembuf_use_options(${name}_fuzzer)
    add_dependencies(itembuf_fuzzers ${name}_fuzzer)
    # scripts/fuzz finds each fuzzer and its seeds here.
    file(APPEND ${ITEMBUF_FUZZER_LIST} "${CMAKE_CURRENT_BINARY_DIR}/${name}_fuzzer ${corpus}\n")
  endif()
endfunction()
