# SPDX-License-Identifier: MIT
# Fails when a source file does not open with its licence line, "SPDX-License-Identifier: MIT"
# (after a script's #! line). cmake -DSOURCE_DIR=... -P this file.
# Reads the files git tracks, so that no build folder is walked (a wine prefix links to /).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/tracked_files.cmake)
itembuf_tracked_files(sources "*.h" "*.cc" "*.c" "*.in" "*.cmake" "*CMakeLists.txt" "*.sh"
  "scripts/*" ".ci/*")
set(missing "")
foreach(source IN LISTS sources)
  file(STRINGS "${SOURCE_DIR}/${source}" head LIMIT_COUNT 2)
  if(NOT head MATCHES "SPDX-License-Identifier: MIT")
    list(APPEND missing "${source}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "without the licence line:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files name their licence")
