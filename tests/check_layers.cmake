# SPDX-License-Identifier: MIT
# Fails when an include goes against the layers, the same rules for every layer:
#   - runtime <- items <- buffer <- demo: a file includes its own layer and those below it;
#   - a layer's internal/ headers are included from that layer's folder alone (its tests too);
#   - an installed header (any header of the library outside internal/ and tests/, but
#     runtime/library_private.h) includes no internal/ header and no library-private one;
#   - runtime/library_private.h, what the runtime offers the other layers, is included by the
#     library's own sources alone, never by a header.
# Reads the files git tracks. cmake -DSOURCE_DIR=... -P this file.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tracked_files.cmake)
set(layers runtime items buffer demo)
set(library_private "itembuf/runtime/library_private.h")
set(failures "")
itembuf_tracked_files(sources "*.h" "*.cc")
foreach(source IN LISTS sources)
  # The layer of the file: its folder under itembuf/, or demo.
  set(own -1)
  foreach(layer IN LISTS layers)
    if(source MATCHES "^itembuf/${layer}/" OR (layer STREQUAL "demo" AND source MATCHES "^demo/"))
      list(FIND layers ${layer} own)
    endif()
  endforeach()
  set(installed FALSE)
  if(source MATCHES "^itembuf/.*\\.h$" AND NOT source MATCHES "/(internal|tests)/" AND
      NOT source STREQUAL library_private)
    set(installed TRUE)
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    if(header MATCHES "^itembuf/([a-z_]+)/internal/")
      if(NOT source MATCHES "^itembuf/${CMAKE_MATCH_1}/")
        list(APPEND failures "${source} includes ${header}, internal to ${CMAKE_MATCH_1}")
      elseif(installed)
        list(APPEND failures "${source}, an installed header, includes the internal ${header}")
      endif()
    endif()
    if(header STREQUAL library_private AND
        (NOT source MATCHES "^itembuf/.*\\.cc$" OR source MATCHES "/tests/"))
      list(APPEND failures "${source} includes ${header}, for the library's own sources")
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
