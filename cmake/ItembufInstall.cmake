# SPDX-License-Identifier: MIT
# Installs the library with its public headers (include/itembuf/), a CMake package and a
# pkg-config file, the demonstration program when it is built, and the documents:
#   find_package(itembuf CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE itembuf::itembuf)
# or
#   c++ -std=c++20 app.cc $(pkg-config --cflags --libs itembuf)
include(CMakePackageConfigHelpers)
set(ITEMBUF_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/itembuf)

# Two components, which the binary packages follow: Runtime (the shared library, the program,
# the documents) and Development (headers, the static library, the CMake and pkg-config files).
install(TARGETS itembuf EXPORT itembufTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILE_SET generated DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
if(TARGET itembuf-demo)
  install(TARGETS itembuf-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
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
  COMPONENT Runtime)

# Binary packages, `cpack` in the build folder: a .deb per component (itembuf, itembuf-dev) and
# one .tar.gz of everything. Not as a sub-project: the packages are the parent's to make.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()
set(CPACK_PACKAGE_NAME itembuf)
set(CPACK_PACKAGE_VENDOR "The itembuf developers")
set(CPACK_PACKAGE_CONTACT "The itembuf developers <itembuf@example.invalid>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME itembuf)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME itembuf-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "itembuf (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6 (>= 2.35)")
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
