# SPDX-License-Identifier: MIT
# A Windows build on another system runs its programs under wine, in a wine prefix of the
# build's own, so that CTest and the tests start them as on Windows. The build makes the prefix
# (target itembuf_wine_prefix, seconds to a minute), so that no test waits for it.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  return()  # the caller's own
endif()
find_program(ITEMBUF_WINE wine)
find_program(ITEMBUF_WINESERVER wineserver)
if(NOT ITEMBUF_WINE OR NOT ITEMBUF_WINESERVER)
  if(ITEMBUF_BUILD_TESTS)
    message(FATAL_ERROR "The Windows tests run under wine: install it (Debian: apt-get install "
      "wine64), or configure with -DITEMBUF_BUILD_TESTS=OFF.")
  endif()
  return()
endif()
# setarch -R gives every wine start the same address layout (wine-run.in says why).
find_program(ITEMBUF_SETARCH setarch)
if(ITEMBUF_SETARCH)
  set(ITEMBUF_FIXED_LAYOUT "'${ITEMBUF_SETARCH}' ${CMAKE_HOST_SYSTEM_PROCESSOR} -R ")
else()
  set(ITEMBUF_FIXED_LAYOUT "")
endif()
set(ITEMBUF_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
foreach(_script wine-run wine-prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${_script}.in ${PROJECT_BINARY_DIR}/${_script} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
endforeach()
if(ITEMBUF_BUILD_TESTS)
  add_custom_command(OUTPUT ${ITEMBUF_WINE_PREFIX}/system.reg
    COMMAND ${PROJECT_BINARY_DIR}/wine-prefix VERBATIM)
  add_custom_target(itembuf_wine_prefix ALL DEPENDS ${ITEMBUF_WINE_PREFIX}/system.reg)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
