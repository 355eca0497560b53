# Installs the library with its public headers (include/itembuf/), a CMake package and a
# pkg-config file, the demonstration program when it is built, and the documents:
#   find_package(itembuf CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE itembuf::itembuf)
# or
#   c++ -std=c++20 app.cc $(pkg-config --cflags --libs itembuf)
include(CMakePackageConfigHelpers)
set(ITEMBUF_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/itembuf)

install(TARGETS itembuf EXPORT itembufTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILE_SET generated DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET itembuf-demo)
  install(TARGETS itembuf-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(EXPORT itembufTargets NAMESPACE itembuf:: DESTINATION ${ITEMBUF_CMAKE_DIR})
# The same package from the build tree: find_package(itembuf) with itembuf_DIR set to it.
export(EXPORT itembufTargets NAMESPACE itembuf::
  FILE ${PROJECT_BINARY_DIR}/itembufTargets.cmake)

configure_package_config_file(cmake/itembufConfig.cmake.in
  ${PROJECT_BINARY_DIR}/itembufConfig.cmake INSTALL_DESTINATION ${ITEMBUF_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/itembufConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/itembufConfig.cmake ${PROJECT_BINARY_DIR}/itembufConfigVersion.cmake
  DESTINATION ${ITEMBUF_CMAKE_DIR})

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
install(FILES ${PROJECT_BINARY_DIR}/itembuf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(FILES README.md LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
