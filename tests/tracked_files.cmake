# SPDX-License-Identifier: MIT
# itembuf_tracked_files(VAR pattern...): the files of SOURCE_DIR that git tracks and that match
# a pattern (git's pathspecs), relative to it. Build folders, an IDE's or another tool's, are
# never walked. Outside a git checkout (a source archive) the same patterns are globbed, and
# folders named build* or cmake-build* are left out.
function(itembuf_tracked_files var)
  find_package(Git QUIET)
  if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" ls-files -- ${ARGN}
      WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE files RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "git ls-files failed in ${SOURCE_DIR}")
    endif()
    string(REPLACE "\n" ";" files "${files}")
  else()
    set(globs "")
    foreach(pattern IN LISTS ARGN)
      list(APPEND globs "${SOURCE_DIR}/${pattern}")
    endforeach()
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false ${globs})
    list(FILTER files EXCLUDE REGEX "(^|/)(build|cmake-build)[^/]*/")
  endif()
  set(${var} "${files}" PARENT_SCOPE)
endfunction()
