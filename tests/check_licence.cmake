# SPDX-License-Identifier: MIT
# Fails when a source file does not open with its licence line, "SPDX-License-Identifier: MIT"
# (after a script's #! line). cmake -DSOURCE_DIR=... -P this file.
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false
  "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cc" "${SOURCE_DIR}/*.c" "${SOURCE_DIR}/*.in"
  "${SOURCE_DIR}/*.cmake" "${SOURCE_DIR}/*CMakeLists.txt" "${SOURCE_DIR}/scripts/*"
  "${SOURCE_DIR}/bench/*.sh" "${SOURCE_DIR}/.ci/*")
list(FILTER sources EXCLUDE REGEX "^(build|\\.git)/")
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
