# SPDX-License-Identifier: MIT
# One way of taking itembuf as a dependency, tried end to end: cmake -P this file with
#   STEP        install | find_package | build_tree | pkg_config | add_subdirectory |
#               fetchcontent | below_cxx20 | without_rtti | readme | plugin | two_configs |
#               export_parent | deb | reproducible | archive | cmake_before_3_23 | meson | windows |
#               windows_shared | abi
#   BUILD_DIR   the itembuf build tree;  SOURCE_DIR  its source tree
#   PREFIX      the install prefix that `install` fills and the other steps use
#   WORK_DIR    a scratch folder of the step's own
#   CXX         the compiler;  CXX_FLAGS, LINK_FLAGS  what consumers of this build must compile
#               and link with (a sanitizer's runtime, another C++ library)
#   VERSION     the project version
#   TOOLCHAIN   the toolchain file of a cross build, and EMULATOR what runs its programs;
#               OTHER_TOOLCHAIN  the project's toolchain file for the other Windows compiler
#   SHARED      whether the library is shared;  ABIDIFF, LINTIAN, MESON  the tools, when found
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

string(ASCII 13 10 crlf)
set(consumer_output "(${crlf} A(${crlf} 1 -2) BufCount= 2${crlf}) BufCount= 2${crlf}")
string(APPEND consumer_output "sum=-1 version=${VERSION}${crlf}")

# Runs `program` and compares its output byte for byte (CR LF line ends included) with
# `expected`, the consumer's unless given, or with the bytes of a file: FILE path.
function(check_consumer program)
  set(expected "${consumer_output}")
  if(ARGC GREATER 1)
    set(expected "${ARGV1}")
  endif()
  # Read back as hexadecimal: execute_process and file(READ) as text drop the CR of CR LF.
  execute_process(COMMAND ${EMULATOR} "${program}" INPUT_FILE /dev/null
    OUTPUT_FILE "${WORK_DIR}/out.txt" RESULT_VARIABLE status)
  file(READ "${WORK_DIR}/out.txt" got HEX)
  if(ARGC GREATER 2 AND ARGV1 STREQUAL "FILE")
    file(READ "${ARGV2}" want HEX)
  else()
    string(HEX "${expected}" want)
  endif()
  if(NOT status EQUAL 0 OR NOT got STREQUAL want)
    message(FATAL_ERROR "${program} exited with ${status}; printed ${got}, expected ${want}")
  endif()
endfunction()

# Configures and builds the project at `source` in WORK_DIR/`name`, with this build's compiler.
function(build_project source name)
  run("${CMAKE_COMMAND}" -S "${source}" -B "${WORK_DIR}/${name}"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${LINK_FLAGS}" ${ARGN})
  run("${CMAKE_COMMAND}" --build "${WORK_DIR}/${name}")
endfunction()

# The documents' code as a user copies it: every C++ program in the README, the guides in docs/
# and the reference's main page, built against the install, and the FetchContent lines, only
# the URL replaced by a fresh file:// clone of this tree.
function(check_readme)
  file(GLOB guides "${SOURCE_DIR}/docs/*.md")
  set(readme "")
  foreach(document IN ITEMS "${SOURCE_DIR}/README.md" ${guides})
    file(READ "${document}" text)
    string(APPEND readme "${text}\n")
  endforeach()
  # Semicolons would split the blocks as CMake lists: they travel as a mark.
  string(REPLACE ";" "@SEMICOLON@" readme "${readme}")
  set(project "${WORK_DIR}/readme")
  file(MAKE_DIRECTORY "${project}")
  set(lists "cmake_minimum_required(VERSION 3.25)\nproject(readme LANGUAGES CXX)\n")
  string(APPEND lists "find_package(itembuf CONFIG REQUIRED)\n")
  string(REGEX MATCHALL "```cpp\n[^`]*```" blocks "${readme}")
  set(index 0)
  foreach(block IN LISTS blocks)
    string(REGEX REPLACE "^```cpp\n(.*)```$" "\\1" code "${block}")
    string(REPLACE "@SEMICOLON@" ";" code "${code}")
    if(NOT code MATCHES "int main\\(")
      message(FATAL_ERROR "a C++ block of the documents is not a whole program:\n${code}")
    endif()
    math(EXPR index "${index} + 1")
    file(WRITE "${project}/example${index}.cc" "${code}")
    string(APPEND lists "add_executable(example${index} example${index}.cc)\n")
    string(APPEND lists "target_link_libraries(example${index} PRIVATE itembuf::itembuf)\n")
    # A program of fmt's links fmt, as the guide says: header-only where the system's compiled
    # fmt is for another C++ library than this build's (libc++).
    if(code MATCHES "#include <itembuf/fmt.h>")
      string(APPEND lists "find_package(fmt CONFIG REQUIRED)\n")
      if(CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
        string(APPEND lists "target_link_libraries(example${index} PRIVATE fmt::fmt-header-only)\n")
      else()
        string(APPEND lists "target_link_libraries(example${index} PRIVATE fmt::fmt)\n")
      endif()
    endif()
  endforeach()
  if(index EQUAL 0)
    message(FATAL_ERROR "no C++ program found in the documents")
  endif()
  file(WRITE "${project}/CMakeLists.txt" "${lists}")
  build_project("${project}" readme-build "-DCMAKE_PREFIX_PATH=${PREFIX}")
  foreach(each RANGE 1 ${index})
    run("${WORK_DIR}/readme-build/example${each}")
  endforeach()

  string(REGEX MATCH "```cmake\n(include\\(FetchContent\\)[^`]*)```" found "${readme}")
  string(REPLACE "@SEMICOLON@" ";" lines "${CMAKE_MATCH_1}")
  if(NOT lines MATCHES "GIT_REPOSITORY [^ ]+ GIT_TAG ([^ )]+)")
    message(FATAL_ERROR "no FetchContent lines with a GIT_TAG in the documents")
  endif()
  run(git clone -q --no-checkout "${SOURCE_DIR}" "${WORK_DIR}/clone")
  # The clone has the branch this tree is on; the README's tag names main.
  run(git -C "${WORK_DIR}/clone" update-ref refs/heads/main HEAD)
  # Quoted: the build folder's path may hold a space.
  string(REGEX REPLACE "GIT_REPOSITORY [^ ]+" "GIT_REPOSITORY \"file://${WORK_DIR}/clone\""
    lines "${lines}")
  set(fetching "${WORK_DIR}/fetching")
  file(MAKE_DIRECTORY "${fetching}")
  file(WRITE "${fetching}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(fetching LANGUAGES CXX)
add_executable(app \"${consumer_dir}/main.cc\")
${lines}")
  build_project("${fetching}" fetching-build)
  check_consumer("${WORK_DIR}/fetching-build/app")
endfunction()

# The consumer built for Windows in WORK_DIR/`name` against the package `find` finds, by this
# build's toolchain or the one given, with the DLL `DLL` beside it when given, and run under the
# emulator. -static comes through LDFLAGS, which CMake adds to the toolchain's own link flags.
function(build_windows_consumer name find)
  cmake_parse_arguments(ARG "" "DLL;TOOLCHAIN" "" ${ARGN})
  if(NOT ARG_TOOLCHAIN)
    set(ARG_TOOLCHAIN "${TOOLCHAIN}")
  endif()
  run("${CMAKE_COMMAND}" -E env LDFLAGS=-static "${CMAKE_COMMAND}" -S "${consumer_dir}"
    -B "${WORK_DIR}/${name}" "-DCMAKE_TOOLCHAIN_FILE=${ARG_TOOLCHAIN}" "${find}")
  run("${CMAKE_COMMAND}" --build "${WORK_DIR}/${name}")
  if(ARG_DLL)
    file(COPY "${ARG_DLL}" DESTINATION "${WORK_DIR}/${name}")
  endif()
  check_consumer("${WORK_DIR}/${name}/consumer.exe")
endfunction()

# A failure while main returns, with its report held up by a full standard error for 3 s, ends
# the Windows consumer's process with status 1 once the report is written
# (report_status_windows.cc): well before the 30 s after which a status rule that lost the
# reporting thread gives up waiting for it.
function(check_report_status dir)
  string(TIMESTAMP started "%s")
  execute_process(COMMAND ${EMULATOR} "${dir}/report_status.exe"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
  string(TIMESTAMP ended "%s")
  math(EXPR took "${ended} - ${started}")
  if(NOT status STREQUAL "1")
    message(FATAL_ERROR "a failure while main returned ended with ${status}, not 1:\n${err}")
  endif()
  if(took GREATER 20)
    message(FATAL_ERROR "a failure while main returned took ${took} s to end the process: the "
      "status rule waited for a report that its thread could no longer write")
  endif()
endfunction()

function(build_consumer)
  run("${CMAKE_COMMAND}" -S "${consumer_dir}" -B "${WORK_DIR}/build"
    "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" ${ARGN})
  run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
  check_consumer("${WORK_DIR}/build/consumer")
endfunction()

# Exactly the public headers are installed: an internal one there, or a public one missing,
# fails here.
function(check_installed_headers)
  set(expected
    itembuf/buffer/buffer.h itembuf/buffer/buffer_node.h itembuf/export.h itembuf/fmt.h
    itembuf/format.h itembuf/items/compare_result.h itembuf/items/item.h
    itembuf/items/item_char.h itembuf/items/item_num.h itembuf/items/owned.h itembuf/itembuf.h
    itembuf/platform.h itembuf/runtime/channel_state.h itembuf/runtime/contract.h
    itembuf/runtime/failure.h itembuf/runtime/fatal.h itembuf/runtime/heap.h
    itembuf/runtime/io_error.h itembuf/runtime/std_channels.h itembuf/runtime/text_in.h
    itembuf/runtime/text_out.h itembuf/version.h)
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

# The installed shared library against the ABI baseline of the last release (abi/): a function
# or variable of the public headers removed or changed (a class layout included) is an
# incompatible change, allowed only when the major version, and with it the SONAME, has moved.
# Functions added are compatible.
function(check_abi)
  file(GLOB baselines "${SOURCE_DIR}/abi/itembuf-*.abi")
  list(LENGTH baselines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "abi/ holds ${count} baselines, not one: ${baselines}")
  endif()
  file(STRINGS "${baselines}" corpus REGEX "soname='" LIMIT_COUNT 1)
  string(REGEX REPLACE ".*soname='([^']*)'.*" "\\1" baseline_soname "${corpus}")
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  execute_process(COMMAND "${ABIDIFF}" --headers-dir2 "${PREFIX}/include" --drop-private-types
    "${baselines}" "${PREFIX}/lib/libitembuf.so.${VERSION}"
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
  # abidiff's status is a bit field: 1 an error, 2 a usage error, 4 a change, 8 an incompatible
  # one (removals). Layout changes are only "changes" to it, so the summary decides.
  if(NOT status MATCHES "^[0-9]+$" OR status EQUAL 1 OR status EQUAL 2 OR status EQUAL 3)
    message(FATAL_ERROR "abidiff failed (${status}):\n${report}")
  endif()
  set(incompatible FALSE)
  foreach(kind Functions Variables)
    if(report MATCHES "${kind} changes summary: ([0-9]+) Removed, ([0-9]+) Changed")
      if(NOT CMAKE_MATCH_1 EQUAL 0 OR NOT CMAKE_MATCH_2 EQUAL 0)
        set(incompatible TRUE)
      endif()
    endif()
  endforeach()
  if(incompatible AND baseline_soname STREQUAL "libitembuf.so.${major}")
    message(FATAL_ERROR "an incompatible ABI change against ${baselines} without a new major "
      "version (${VERSION}, ${baseline_soname}):\n${report}")
  endif()
  if(incompatible)
    message(STATUS "incompatible with ${baseline_soname}, as version ${VERSION} says: renew the "
      "baseline at its release (scripts/abi-baseline)")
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
elseif(STEP STREQUAL "windows")
  # The cross install as a Windows user takes it: headers, library and program, then the
  # consumer built for Windows against it with find_package and run under the emulator.
  file(REMOVE_RECURSE "${PREFIX}")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")
  check_installed_headers()
  foreach(file bin/itembuf-demo.exe lib/libitembuf.a lib/cmake/itembuf/itembufConfig.cmake)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "the install lacks ${file}")
    endif()
  endforeach()
  build_windows_consumer(build "-DCMAKE_PREFIX_PATH=${PREFIX}")
  check_report_status("${WORK_DIR}/build")
  if(OTHER_TOOLCHAIN)
    # Built by the other compiler (g++ or clang), the consumer links the same static library.
    build_windows_consumer(other "-DCMAKE_PREFIX_PATH=${PREFIX}" TOOLCHAIN "${OTHER_TOOLCHAIN}")
  endif()
elseif(STEP STREQUAL "windows_shared")
  # The shared library for Windows, through the same export macro: itembuf.dll and its import
  # library; the demonstration, which loads the DLL from its own folder as Windows finds it,
  # prints the transcript.
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build"
    "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    -DBUILD_SHARED_LIBS=ON -DITEMBUF_BUILD_TESTS=OFF -DITEMBUF_BUILD_DEMO=ON -DITEMBUF_WERROR=ON)
  run("${CMAKE_COMMAND}" --build "${WORK_DIR}/build")
  foreach(file itembuf/itembuf.dll itembuf/libitembuf.dll.a demo/itembuf-demo.exe)
    if(NOT EXISTS "${WORK_DIR}/build/${file}")
      message(FATAL_ERROR "the shared build lacks ${file}")
    endif()
  endforeach()
  file(COPY "${WORK_DIR}/build/itembuf/itembuf.dll" DESTINATION "${WORK_DIR}/build/demo")
  check_consumer("${WORK_DIR}/build/demo/itembuf-demo.exe" FILE
    "${SOURCE_DIR}/demo/tests/transcript.txt")
  # A program of its own against the DLL (the build tree's package): the pending error it reads
  # inline is the one the DLL sets, and its own checked statements pass.
  build_windows_consumer(consumer "-Ditembuf_DIR=${WORK_DIR}/build"
    DLL "${WORK_DIR}/build/itembuf/itembuf.dll")
  # With the DLL too: its status rule is in the C runtime's table of exit handlers, not in the
  # DLL's own, which runs after ExitProcess has ended the reporting thread (the process then
  # never ended).
  check_report_status("${WORK_DIR}/consumer")
elseif(STEP STREQUAL "find_package")
  build_consumer("-DCMAKE_PREFIX_PATH=${PREFIX}")
elseif(STEP STREQUAL "build_tree")
  build_consumer("-Ditembuf_DIR=${BUILD_DIR}")
elseif(STEP STREQUAL "add_subdirectory" OR STEP STREQUAL "fetchcontent")
  build_consumer("-DITEMBUF_CONSUME=${STEP}" "-DITEMBUF_SOURCE_DIR=${SOURCE_DIR}")
elseif(STEP STREQUAL "pkg_config")
  # pkg-config's flags go through the shell unquoted: a prefix whose path holds a space is
  # reached through a link of a path without one.
  string(RANDOM LENGTH 12 tag)
  set(reached "/tmp/itembuf-pc-${tag}")
  file(CREATE_LINK "${PREFIX}" "${reached}" SYMBOLIC)
  set(ENV{PKG_CONFIG_PATH} "${reached}/lib/pkgconfig")
  set(ENV{CXX} "${CXX}")
  set(ENV{LDFLAGS} "${LINK_FLAGS}")
  # The source beside the Makefile's work, by a relative name: make cannot take a path with a
  # space as a prerequisite.
  file(COPY "${consumer_dir}/main.cc" DESTINATION "${WORK_DIR}")
  run(make -s -C "${WORK_DIR}" -f "${consumer_dir}/Makefile")
  # A shared itembuf is found through the run path the README's lines give, with no
  # LD_LIBRARY_PATH.
  check_consumer("${WORK_DIR}/consumer")
  # The guide's fmt program, built its pkg-config way: itembuf and fmt. Not against libc++:
  # the system's compiled fmt is for libstdc++.
  if(CXX_FLAGS MATCHES "-stdlib=libc\\+\\+")
    file(REMOVE "${reached}")
    return()
  endif()
  file(READ "${SOURCE_DIR}/docs/using.md" guide)
  string(REGEX MATCH "```cpp\n(#include <itembuf/fmt.h>[^`]*)```" found "${guide}")
  if(NOT found)
    message(FATAL_ERROR "docs/using.md has no fmt program")
  endif()
  file(WRITE "${WORK_DIR}/fmt_example.cc" "${CMAKE_MATCH_1}")
  execute_process(COMMAND pkg-config --cflags --libs itembuf fmt OUTPUT_VARIABLE flags
    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "pkg-config knows no itembuf or no fmt")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
  separate_arguments(link_flags UNIX_COMMAND "${LINK_FLAGS}")
  run("${CXX}" -std=c++20 ${cxx_flags} -o "${WORK_DIR}/fmt_example" "${WORK_DIR}/fmt_example.cc"
    ${flags} "-Wl,-rpath,${reached}/lib" ${link_flags})
  run("${WORK_DIR}/fmt_example")
  file(REMOVE "${reached}")
elseif(STEP STREQUAL "meson")
  # A Meson project takes the install both ways Meson has, through a link of a path without a
  # space (pkg-config's flags are split at spaces).
  string(RANDOM LENGTH 12 tag)
  set(reached "/tmp/itembuf-meson-${tag}")
  file(CREATE_LINK "${PREFIX}" "${reached}" SYMBOLIC)
  file(COPY "${SOURCE_DIR}/tests/package/meson/meson.build"
    "${SOURCE_DIR}/tests/package/meson/meson_options.txt" "${consumer_dir}/main.cc"
    DESTINATION "${WORK_DIR}/src")
  set(ENV{CXX} "${CXX}")
  set(ENV{PKG_CONFIG_PATH} "${reached}/lib/pkgconfig")
  # Meson splits a compiler argument option as a shell would.
  foreach(method pkg-config cmake)
    set(build "${WORK_DIR}/build-${method}")
    # Meson gives a shared library found by pkg-config a run path, but not one found by CMake.
    set(method_link_args "${LINK_FLAGS}")
    if(SHARED AND method STREQUAL "cmake")
      string(APPEND method_link_args " -Wl,-rpath,${reached}/lib")
    endif()
    run("${MESON}" setup "${build}" "${WORK_DIR}/src" "-Dmethod=${method}"
      "-Dcmake_prefix_path=${reached}" "-Dcpp_args=${CXX_FLAGS}"
      "-Dcpp_link_args=${method_link_args}")
    run("${MESON}" compile -C "${build}")
    check_consumer("${build}/consumer")
  endforeach()
  file(REMOVE "${reached}")
elseif(STEP STREQUAL "readme")
  check_readme()
elseif(STEP STREQUAL "plugin")
  build_project("${SOURCE_DIR}/tests/package/plugin" plugin "-DCMAKE_PREFIX_PATH=${PREFIX}")
  check_consumer("${WORK_DIR}/plugin/host" "(${crlf} A 7) BufCount= 2${crlf}")
elseif(STEP STREQUAL "two_configs")
  # Debug and Release of the library into one prefix, then the consumer in each configuration:
  # each links its own.
  set(both "${WORK_DIR}/prefix")
  foreach(config Debug Release)
    run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/itembuf-${config}"
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
      "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}" "-DCMAKE_BUILD_TYPE=${config}" -DITEMBUF_INSTALL=ON
      -DITEMBUF_BUILD_TESTS=OFF -DITEMBUF_BUILD_DEMO=OFF)
    run("${CMAKE_COMMAND}" --build "${WORK_DIR}/itembuf-${config}")
    run("${CMAKE_COMMAND}" --install "${WORK_DIR}/itembuf-${config}" --prefix "${both}")
  endforeach()
  foreach(config Debug Release)
    build_project("${consumer_dir}" "consumer-${config}" "-DCMAKE_PREFIX_PATH=${both}"
      "-DCMAKE_BUILD_TYPE=${config}" -DITEMBUF_REPORT_LINKED=ON)
    file(READ "${WORK_DIR}/consumer-${config}/linked.txt" linked)
    set(want libitembuf.a)
    if(config STREQUAL "Debug")
      set(want libitembufd.a)
    endif()
    get_filename_component(name "${linked}" NAME)
    if(NOT name STREQUAL want)
      message(FATAL_ERROR "the ${config} consumer links ${linked}, not ${want}")
    endif()
    check_consumer("${WORK_DIR}/consumer-${config}/consumer")
  endforeach()
elseif(STEP STREQUAL "deb")
  # The binary packages as a user installs them: the library's and the development package
  # unpacked into a scratch root, where the consumer finds the package. The development package
  # puts nothing on the PATH, and lintian finds no error in any of them.
  run("${CMAKE_CPACK_COMMAND}" -G DEB -B "${WORK_DIR}/packages" --config "${BUILD_DIR}/CPackConfig.cmake")
  string(REGEX MATCH "^[0-9]+" major "${VERSION}")
  set(expected itembuf-demo itembuf-dev)
  if(SHARED)
    list(APPEND expected libitembuf${major})
  endif()
  file(GLOB debs "${WORK_DIR}/packages/*.deb")
  set(made "")
  foreach(deb IN LISTS debs)
    get_filename_component(name "${deb}" NAME)
    string(REGEX REPLACE "_.*" "" name "${name}")
    list(APPEND made ${name})
    if(LINTIAN)
      execute_process(COMMAND "${LINTIAN}" --fail-on error "${deb}" RESULT_VARIABLE failed
        OUTPUT_VARIABLE said ERROR_VARIABLE said)
      if(failed)
        message(FATAL_ERROR "lintian finds errors in ${name}:\n${said}")
      endif()
    endif()
    if(NOT name STREQUAL "itembuf-demo")
      run(dpkg-deb -x "${deb}" "${WORK_DIR}/root")
    endif()
    # The changelog points to a file of the package's own.
    set(alone "${WORK_DIR}/alone/${name}")
    file(MAKE_DIRECTORY "${alone}")
    run(dpkg-deb -x "${deb}" "${alone}")
    execute_process(COMMAND gzip -dc "${alone}/usr/share/doc/${name}/changelog.Debian.gz"
      OUTPUT_VARIABLE changelog)
    string(REGEX MATCH "see (/[^ \n]+[^. \n])" pointer "${changelog}")
    if(NOT pointer OR NOT EXISTS "${alone}${CMAKE_MATCH_1}")
      message(FATAL_ERROR "${name}'s changelog points to no file of its own:\n${changelog}")
    endif()
  endforeach()
  list(SORT made)
  if(NOT made STREQUAL expected)
    message(FATAL_ERROR "cpack made the packages ${made}, not ${expected}")
  endif()
  if(EXISTS "${WORK_DIR}/root/usr/bin")
    message(FATAL_ERROR "the development package installs programs")
  endif()
  build_consumer("-DCMAKE_PREFIX_PATH=${WORK_DIR}/root/usr")
elseif(STEP STREQUAL "reproducible")
  # Two clones of the sources, each built with this build's settings in a folder of another
  # name and length, give packages of the same bytes: no path of either folder is in them.
  load_cache("${BUILD_DIR}" READ_WITH_PREFIX build_ CMAKE_BUILD_TYPE BUILD_SHARED_LIBS
    CMAKE_CXX_COMPILER CMAKE_C_COMPILER CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS
    CMAKE_SHARED_LINKER_FLAGS ITEMBUF_EXCEPTIONS)
  set(settings "")
  foreach(name CMAKE_BUILD_TYPE BUILD_SHARED_LIBS CMAKE_CXX_COMPILER CMAKE_C_COMPILER
      CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS CMAKE_SHARED_LINKER_FLAGS ITEMBUF_EXCEPTIONS)
    list(APPEND settings "-D${name}=${build_${name}}")
  endforeach()
  foreach(folder a "a second folder/with a longer name")
    set(clone "${WORK_DIR}/${folder}/itembuf")
    run(git clone -q "${SOURCE_DIR}" "${clone}")
    run("${CMAKE_COMMAND}" -S "${clone}" -B "${clone}/build" -G "Unix Makefiles" ${settings}
      -DITEMBUF_BUILD_TESTS=OFF)
    run("${CMAKE_COMMAND}" --build "${clone}/build")
    run("${CMAKE_CPACK_COMMAND}" -G "DEB;TGZ" -B "${clone}/packages"
      --config "${clone}/build/CPackConfig.cmake")
    list(APPEND clones "${clone}")
  endforeach()
  list(GET clones 0 first)
  list(GET clones 1 second)
  file(GLOB made RELATIVE "${first}/packages" "${first}/packages/*.deb"
    "${first}/packages/*.tar.gz")
  if(NOT made)
    message(FATAL_ERROR "cpack made no package in ${first}/packages")
  endif()
  set(differ "")
  foreach(name IN LISTS made)
    file(SHA256 "${first}/packages/${name}" one)
    file(SHA256 "${second}/packages/${name}" other)
    if(NOT one STREQUAL other)
      list(APPEND differ "${name}")
    endif()
  endforeach()
  if(differ)
    message(FATAL_ERROR "built in two folders, these packages differ: ${differ}")
  endif()
  message(STATUS "the same bytes from two folders: ${made}")
elseif(STEP STREQUAL "archive")
  # The .tar.gz unpacked anywhere is a prefix find_package takes as it is.
  run("${CMAKE_CPACK_COMMAND}" -G TGZ -B "${WORK_DIR}/packages" --config "${BUILD_DIR}/CPackConfig.cmake")
  file(GLOB archives "${WORK_DIR}/packages/*.tar.gz")
  file(MAKE_DIRECTORY "${WORK_DIR}/unpacked")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xzf ${archives}
    WORKING_DIRECTORY "${WORK_DIR}/unpacked" RESULT_VARIABLE failed)
  file(GLOB top LIST_DIRECTORIES true "${WORK_DIR}/unpacked/*")
  if(failed OR NOT EXISTS "${top}/lib/cmake/itembuf/itembufConfig.cmake")
    message(FATAL_ERROR "the archive ${archives} is no prefix: ${top}")
  endif()
  build_consumer("-Ditembuf_DIR=${top}/lib/cmake/itembuf")
elseif(STEP STREQUAL "cmake_before_3_23")
  # A consumer whose CMake predates file sets (3.23) skips them in the exported targets: the
  # include directory must come with the targets all the same. CMAKE_VERSION is set to an
  # older one before find_package, as the exported file reads it.
  build_consumer("-DCMAKE_PREFIX_PATH=${PREFIX}" -DCONSUMER_PRETEND_CMAKE_VERSION=3.16.3)
elseif(STEP STREQUAL "export_parent")
  # A parent that installs and exports its own targets, with itembuf as its sub-project, as the
  # README says: ITEMBUF_INSTALL on.
  build_project("${consumer_dir}" parent -DITEMBUF_CONSUME=add_subdirectory
    "-DITEMBUF_SOURCE_DIR=${SOURCE_DIR}" -DITEMBUF_INSTALL=ON -DCONSUMER_EXPORT=ON)
  run("${CMAKE_COMMAND}" --install "${WORK_DIR}/parent" --prefix "${WORK_DIR}/parent-prefix")
  if(NOT EXISTS "${WORK_DIR}/parent-prefix/lib/cmake/consumer/consumerTargets.cmake")
    message(FATAL_ERROR "the parent's export was not installed")
  endif()
elseif(STEP STREQUAL "abi")
  check_abi()
elseif(STEP STREQUAL "below_cxx20")
  expect_one_error("-std=c++17" "itembuf needs C\\+\\+20")
elseif(STEP STREQUAL "without_rtti")
  expect_one_error("-std=c++20;-fno-rtti" "itembuf needs RTTI")
else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
message(STATUS "${STEP}: ok")
