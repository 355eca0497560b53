# Installs the build tree into a fresh prefix, builds the consumer project against it, runs it
# and compares its output. Variables: BUILD_DIR, SOURCE_DIR, WORK_DIR, SANITIZE.
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "install failed")
endif()
foreach(file include/itembuf/itembuf.h bin/itembuf-demo lib/cmake/itembuf/itembufConfig.cmake)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "install lacks ${file}")
  endif()
endforeach()

set(flags "")
if(SANITIZE)
  set(flags "-fsanitize=address,undefined")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build"
  "-DCMAKE_PREFIX_PATH=${prefix}" "-DCMAKE_EXE_LINKER_FLAGS=${flags}"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "building the consumer failed")
endif()
# Compared as hexadecimal, so that the CR LF line ends are checked byte for byte.
execute_process(COMMAND "${WORK_DIR}/build/consumer" OUTPUT_FILE "${WORK_DIR}/out.txt"
  RESULT_VARIABLE failed)
file(READ "${WORK_DIR}/out.txt" out HEX)
# "(" CR LF " A(" CR LF " 1 2) BufCount= 2" CR LF ") BufCount= 2" CR LF
set(expected "280d0a2041280d0a203120322920427566436f756e743d20320d0a2920427566436f756e743d20320d0a")
if(failed OR NOT out STREQUAL expected)
  message(FATAL_ERROR "consumer exited with ${failed} and printed ${out}")
endif()
message(STATUS "consumer built against the installed package and printed the nested buffer")
