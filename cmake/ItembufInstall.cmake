# SPDX-License-Identifier: MIT
# Installs the library with its public headers (include/itembuf/), a CMake package and a
# pkg-config file, the demonstration program when it is built, and the documents:
#   find_package(itembuf CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE itembuf::itembuf)
# or
#   c++ -std=c++20 app.cc $(pkg-config --cflags --libs itembuf)
include(CMakePackageConfigHelpers)
set(ITEMBUF_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/itembuf)

# Three components, which the binary packages follow: Library (the shared library),
# Development (headers, the static library, the CMake and pkg-config files, the documents) and
# Demo (the program). The include directory is also a plain interface property beside the file
# sets (INCLUDES), so that a consumer with CMake before 3.23, which skips file sets, gets it.
install(TARGETS itembuf EXPORT itembufTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Library NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Library
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILE_SET generated DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET itembuf-demo)
  install(TARGETS itembuf-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Demo)
endif()
install(EXPORT itembufTargets NAMESPACE itembuf:: DESTINATION ${ITEMBUF_CMAKE_DIR}
  COMPONENT Development)
# The same package from the build tree: find_package(itembuf) with itembuf_DIR set to it.
export(EXPORT itembufTargets NAMESPACE itembuf::
  FILE ${PROJECT_BINARY_DIR}/itembufTargets.cmake)

configure_package_config_file(cmake/itembufConfig.cmake.in
  ${PROJECT_BINARY_DIR}/itembufConfig.cmake INSTALL_DESTINATION ${ITEMBUF_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/itembufConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/itembufConfig.cmake ${PROJECT_BINARY_DIR}/itembufConfigVersion.cmake
  DESTINATION ${ITEMBUF_CMAKE_DIR} COMPONENT Development)

# pkg-config: one library, so one -litembuf whatever the kind; C++20 is the consumer's flag. A
# Debug build installs libitembufd and a file that names it: the last configuration installed
# into a prefix is the one its itembuf.pc names.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(ITEMBUF_PC_POSTFIX d)
else()
  set(ITEMBUF_PC_POSTFIX "")
endif()
# The file finds its prefix from where it lies, so that the package can be installed anywhere.
file(RELATIVE_PATH ITEMBUF_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" ITEMBUF_PC_TO_PREFIX "${ITEMBUF_PC_TO_PREFIX}")
configure_file(cmake/itembuf.pc.in ${PROJECT_BINARY_DIR}/itembuf.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/itembuf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT Development)

# Binary packages, `cpack` in the build folder. Not as a sub-project: the packages are the
# parent's to make.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
include(cmake/ItembufPackages.cmake)
