# SPDX-License-Identifier: MIT
# Fails when a source file does not open with its licence line, "SPDX-License-Identifier: MIT"
# (after a script's #! line). cmake -DSOURCE_DIR=... -P this file.
# Build folders are not walked: they hold links out of the tree (a wine prefix links to /).
cmake_minimum_required(VERSION 3.25)
file(GLOB folders RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES true "${SOURCE_DIR}/*"
  "${SOURCE_DIR}/.ci")
list(FILTER folders EXCLUDE REGEX "^(build|\\.git)$")
set(patterns "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    foreach(kind IN ITEMS *.h *.cc *.c *.in *.cmake *CMakeLists.txt *.sh)
      list(APPEND patterns "${SOURCE_DIR}/${folder}/${kind}")
    endforeach()
  endif()
endforeach()
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false ${patterns}
  "${SOURCE_DIR}/scripts/*" "${SOURCE_DIR}/.ci/*")
file(GLOB top RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false "${SOURCE_DIR}/CMakeLists.txt")
list(APPEND sources ${top})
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
