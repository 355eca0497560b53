# SPDX-License-Identifier: MIT
# Fails when an include goes against the layers: runtime <- items <- buffer <- demo, each
# including only its own layer and those below it; and when a file outside the runtime
# includes the runtime's internal headers. cmake -DSOURCE_DIR=... -P this file.
set(layers runtime items buffer demo)
set(failures "")
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/itembuf/*.h" "${SOURCE_DIR}/itembuf/*.cc" "${SOURCE_DIR}/demo/*.h"
  "${SOURCE_DIR}/demo/*.cc" "${SOURCE_DIR}/testing/*.h" "${SOURCE_DIR}/testing/*.cc"
  "${SOURCE_DIR}/bench/*.h" "${SOURCE_DIR}/bench/*.cc")
foreach(source IN LISTS sources)
  # The layer of the file: its folder under itembuf/, or demo.
  set(own -1)
  foreach(layer IN LISTS layers)
    if(source MATCHES "^itembuf/${layer}/" OR (layer STREQUAL "demo" AND source MATCHES "^demo/"))
      list(FIND layers ${layer} own)
    endif()
  endforeach()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(header MATCHES "^itembuf/runtime/internal/" AND NOT source MATCHES "^itembuf/runtime/")
      list(APPEND failures "${source} includes the runtime's internal ${header}")
    endif()
    if(own LESS 0)
      continue()
    endif()
    foreach(layer IN LISTS layers)
      list(FIND layers ${layer} index)
      if(index GREATER own AND (header MATCHES "^itembuf/${layer}/" OR
          (layer STREQUAL "demo" AND header MATCHES "^demo/")))
        list(APPEND failures "${source} includes ${header} of a higher layer")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files follow the layers")
