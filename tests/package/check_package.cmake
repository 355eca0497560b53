# One way of taking itembuf as a dependency, tried end to end: cmake -P this file with
#   STEP        install | find_package | build_tree | pkg_config | add_subdirectory |
#               fetchcontent | below_cxx20 | without_rtti
#   BUILD_DIR   the itembuf build tree;  SOURCE_DIR  its source tree
#   PREFIX      the install prefix that `install` fills and the other steps use
#   WORK_DIR    a scratch folder of the step's own
#   CXX         the compiler;  LINK_FLAGS  what consumers of this build must link with
#   VERSION     the project version
set(consumer_dir "${SOURCE_DIR}/tests/package/consumer")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed)
    string(REPLACE ";" " " command "${ARGN}")
    message(FATAL_ERROR "failed (${failed}): ${command}\n${out}")
  endif()
endfunction()

# Runs the consumer program and compares its output byte for byte (CR LF line ends included).
function(check_consumer program)
  # Read back as hexadecimal: execute_process would turn CR LF into LF.
  execute_process(COMMAND "${program}" OUTPUT_FILE "${WORK_DIR}/out.txt" RESULT_VARIABLE status)
  file(READ "${WORK_DIR}/out.txt" got HEX)
  string(ASCII 13 10 crlf)
  set(expected "(${crlf} A(${crlf} 1 -2) BufCount= 2${crlf}) BufCount= 2${crlf}")
  string(APPEND expected "sum=-1 version=${VERSION}${crlf}")
  string(HEX "${expected}" want)
  if(NOT status EQUAL 0 OR NOT got STREQUAL want)
    message(FATAL_ERROR "consumer exited with ${status}; printed ${got}, expected ${want}")
  endif()
endfunction()

function(build_consumer)
  run("${CMAKE_COMMAND}" -S "${consumer_dir}" -B "${WORK_DIR}/build"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" ${ARGN})
  run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --parallel 4)
  check_consumer("${WORK_DIR}/build/consumer")
endfunction()

# Exactly the public headers are installed: an internal one there, or a public one missing,
# fails here.
function(check_installed_headers)
  set(expected
    itembuf/buffer/buffer.h itembuf/buffer/buffer_node.h itembuf/export.h
    itembuf/items/compare_result.h itembuf/items/item.h itembuf/items/item_char.h
    itembuf/items/item_num.h itembuf/itembuf.h itembuf/platform.h itembuf/runtime/channel_state.h
    itembuf/runtime/contract.h
    itembuf/runtime/failure.h
    itembuf/runtime/fatal.h itembuf/runtime/heap.h itembuf/runtime/io_error.h
    itembuf/runtime/std_channels.h itembuf/runtime/text_in.h itembuf/runtime/text_out.h
    itembuf/version.h)
  file(GLOB_RECURSE installed RELATIVE "${PREFIX}/include" "${PREFIX}/include/*")
  list(SORT installed)
  list(SORT expected)
  if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "installed headers: ${installed}\nexpected: ${expected}")
  endif()
endfunction()

# A file that includes the umbrella header, compiled with `flags`, must stop with the one
# message `pattern` (the headers end the compilation after it), not pages of errors.
function(expect_one_error flags pattern)
  file(WRITE "${WORK_DIR}/one.cc" "#include <itembuf/itembuf.h>\nint main() {}\n")
  execute_process(COMMAND "${CXX}" ${flags} -fsyntax-only "-I${PREFIX}/include"
    "${WORK_DIR}/one.cc" RESULT_VARIABLE failed ERROR_VARIABLE err)
  string(REGEX MATCHALL "error:" errors "${err}")
  list(LENGTH errors count)
  if(NOT failed OR NOT err MATCHES "${pattern}" OR count GREATER 2)
    message(FATAL_ERROR "${flags} gave ${count} errors, not the one message:\n${err}")
  endif()
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
  check_installed_headers()
  foreach(file bin/itembuf-demo lib/cmake/itembuf/itembufConfig.cmake
      lib/cmake/itembuf/itembufConfigVersion.cmake lib/pkgconfig/itembuf.pc
      share/doc/itembuf/README.md share/doc/itembuf/LICENSE share/doc/itembuf/CHANGELOG.md)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "the install lacks ${file}")
    endif()
  endforeach()
  file(GLOB libraries "${PREFIX}/lib/libitembuf*")
  if(NOT libraries)
    message(FATAL_ERROR "the install lacks libitembuf")
  endif()
elseif(STEP STREQUAL "find_package")
  build_consumer("-DCMAKE_PREFIX_PATH=${PREFIX}")
elseif(STEP STREQUAL "build_tree")
  build_consumer("-Ditembuf_DIR=${BUILD_DIR}")
elseif(STEP STREQUAL "add_subdirectory" OR STEP STREQUAL "fetchcontent")
  build_consumer("-DITEMBUF_CONSUME=${STEP}" "-DITEMBUF_SOURCE_DIR=${SOURCE_DIR}")
elseif(STEP STREQUAL "pkg_config")
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/lib/pkgconfig")
  set(ENV{CXX} "${CXX}")
  set(ENV{LDFLAGS} "${LINK_FLAGS}")
  run(make -s -C "${WORK_DIR}" -f "${consumer_dir}/Makefile" "SRCDIR=${consumer_dir}")
  # A shared itembuf is found where pkg-config says it lies.
  set(ENV{LD_LIBRARY_PATH} "${PREFIX}/lib")
  check_consumer("${WORK_DIR}/consumer")
elseif(STEP STREQUAL "below_cxx20")
  expect_one_error("-std=c++17" "itembuf needs C\\+\\+20")
elseif(STEP STREQUAL "without_rtti")
  expect_one_error("-std=c++20;-fno-rtti" "itembuf needs RTTI")
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
message(STATUS "${STEP}: ok")
