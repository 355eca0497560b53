# Installs the library, its headers under include/itembuf/, the demonstration program as
# bin/itembuf-demo, and a CMake package so that consumers can write
#   find_package(itembuf CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE itembuf::itembuf)
include(CMakePackageConfigHelpers)

install(TARGETS itembuf_runtime itembuf EXPORT itembufTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS itembuf-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES itembuf.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/itembuf)
install(EXPORT itembufTargets
  NAMESPACE itembuf::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/itembuf)

configure_package_config_file(cmake/itembufConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/itembufConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/itembuf)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/itembufConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/itembufConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/itembufConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/itembuf)
