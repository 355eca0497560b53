# SPDX-License-Identifier: MIT
# Fails when a document says other than the scripts do:
#   - the packages that "Installing by hand" in docs/using.md lists differ from those
#     scripts/setup knows how to install (a newcomer who installs the guide's list must not be
#     stopped by setup for one it left out);
#   - CONTRIBUTING.md does not name each build scripts/test runs, or miscounts them.
# cmake -DSOURCE_DIR=... -P this file.
cmake_minimum_required(VERSION 3.25)

# The guide's packages: every word after `apt-get install -y` in its section's shell block,
# lines joined at their backslashes, comments dropped.
file(READ "${SOURCE_DIR}/docs/using.md" guide)
string(REGEX MATCH "## Installing by hand[^#]*```sh\n([^`]*)```" section "${guide}")
if(NOT section)
  message(FATAL_ERROR "docs/using.md has no shell block under \"Installing by hand\"")
endif()
string(REGEX REPLACE "#[^\n]*" "" commands "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\\\\\n" " " commands "${commands}")
string(REGEX MATCHALL "apt-get install -y [^\n]+" installs "${commands}")
set(listed "")
foreach(install IN LISTS installs)
  string(REGEX REPLACE "^apt-get install -y +" "" names "${install}")
  separate_arguments(names UNIX_COMMAND "${names}")
  list(APPEND listed ${names})
endforeach()

# setup's packages: the keys of its table of checks, `[PACKAGE]='CHECK'`.
file(READ "${SOURCE_DIR}/scripts/setup" setup)
string(REGEX MATCH "declare -A check=\\(([^)]*)\n\\)" table "${setup}")
string(REGEX MATCHALL "\\[[a-z0-9.+-]+\\]=" keys "${CMAKE_MATCH_1}")
set(known "")
foreach(key IN LISTS keys)
  string(REGEX REPLACE "^\\[(.*)\\]=$" "\\1" key "${key}")
  list(APPEND known ${key})
endforeach()

foreach(kind listed known)
  list(REMOVE_DUPLICATES ${kind})
  list(SORT ${kind})
endforeach()
if(NOT known)
  message(FATAL_ERROR "found no package in scripts/setup's table of checks")
endif()
set(missing ${known})
list(REMOVE_ITEM missing ${listed})
set(extra ${listed})
list(REMOVE_ITEM extra ${known})
if(missing OR extra)
  message(FATAL_ERROR "docs/using.md's packages differ from scripts/setup's:\n"
    "  setup installs, the guide does not list: ${missing}\n"
    "  the guide lists, setup does not know: ${extra}")
endif()
list(LENGTH known count)
message(STATUS "the guide lists the ${count} packages setup installs")

# The builds: scripts/test's `for preset in ...; do` list, against CONTRIBUTING.md's comment.
file(READ "${SOURCE_DIR}/scripts/test" test_script)
string(REGEX MATCH "for preset in ([^;]*);" found "${test_script}")
string(REGEX REPLACE "\\\\\n" " " presets "${CMAKE_MATCH_1}")
separate_arguments(presets UNIX_COMMAND "${presets}")
list(LENGTH presets builds)
file(READ "${SOURCE_DIR}/CONTRIBUTING.md" contributing)
set(numbers one two three four five six seven eight nine ten eleven twelve thirteen fourteen
  fifteen sixteen)
math(EXPR index "${builds} - 1")
list(GET numbers ${index} number)
if(NOT contributing MATCHES "tests, ${number}:")
  message(FATAL_ERROR "CONTRIBUTING.md does not say that scripts/test runs ${number} builds")
endif()
foreach(preset IN LISTS presets)
  if(NOT contributing MATCHES "[ ,]${preset}[ ,\n]")
    message(FATAL_ERROR "CONTRIBUTING.md does not name the build ${preset}, which scripts/test runs")
  endif()
endforeach()
message(STATUS "CONTRIBUTING.md names the ${builds} builds scripts/test runs")
