# SPDX-License-Identifier: MIT
# The binary packages, as a distribution would accept them: a .deb per component and one
# .tar.gz of everything.
#   libitembufN   the shared library (a shared build only; N is the SONAME's major version),
#                 with its shlibs file and ldconfig trigger
#   itembuf-dev   headers, the static library or the shared one's link, CMake and pkg-config
#                 files, the documents
#   itembuf-demo  the demonstration program, on its own so that the development package puts
#                 nothing on the user's PATH
# Dependencies are computed (dpkg-shlibdeps); each package carries a machine-readable copyright
# file and a changelog.Debian.gz. The .deb files install under /usr, the archive unpacks to a
# prefix of its own (bin/, include/, lib/).
set(_major ${PROJECT_VERSION_MAJOR})
set(_library_package libitembuf${_major})
set(_components Development)
if(BUILD_SHARED_LIBS)
  list(PREPEND _components Library)
endif()
if(TARGET itembuf-demo)
  list(APPEND _components Demo)
endif()

# Reproducible packages: every time in them (the files', the changelog's) is SOURCE_DATE_EPOCH,
# which cpack's archives honour; when the environment gives none, the last commit's time, or
# the top CMakeLists.txt's outside a git checkout. The owners are root's already.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ITEMBUF_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(GIT_EXECUTABLE AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ITEMBUF_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT ITEMBUF_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt ITEMBUF_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()

set(CPACK_PACKAGE_NAME itembuf)
set(CPACK_PACKAGE_VENDOR "The itembuf developers")
set(CPACK_PACKAGE_CONTACT "The itembuf developers <itembuf@example.invalid>")
set(CPACK_PACKAGE_HOMEPAGE_URL ${PROJECT_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_COMPONENTS_ALL ${_components})
set(CPACK_STRIP_FILES ON)
# The archive is one prefix; the .deb files go under /usr (CPACK_PROJECT_CONFIG_FILE chooses).
set(ITEMBUF_DEB_PREFIX /usr)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ItembufCPackOptions.cmake.in
  ${PROJECT_BINARY_DIR}/ItembufCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/ItembufCPackOptions.cmake)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME ${_library_package})
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME itembuf-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME itembuf-demo)
set(CPACK_DEBIAN_DEMO_PACKAGE_SECTION devel)
if(BUILD_SHARED_LIBS)
  set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Library)
  # The program needs the library of its own package: dpkg-shlibdeps finds it in the build tree,
  # and the package dependency says which package holds it.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/itembuf)
  set(CPACK_COMPONENT_DEMO_DEPENDS Library)
endif()
set(_about "itembuf is a small C++ library of polymorphic items that compare, clone
and print themselves, and of TBuffer, a singly linked list of item references
that is at once a FIFO queue and a stack.
.")
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "${_about}
This package holds the shared library.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "${_about}
This package holds the headers, the library to link, and the CMake and
pkg-config files.")
set(CPACK_DEBIAN_DEMO_DESCRIPTION "${_about}
This package holds itembuf-demo, which runs a short script of the library: it
fills a buffer, prints it, and waits for a line on standard input.")

# The library's shlibs file (how packages built against it depend on it) and its ldconfig
# trigger, written here. CPack would also call ldconfig from a postinst and a postrm of its own
# unless the package brings its own: these do nothing, the trigger does the work.
set(_control ${PROJECT_BINARY_DIR}/debian/control)
file(WRITE ${_control}/shlibs
  "libitembuf ${_major} ${_library_package} (>= ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})\n")
file(WRITE ${_control}/triggers "activate-noawait ldconfig\n")
foreach(_script postinst postrm)
  file(WRITE ${_control}/${_script} "#!/bin/sh\n# ldconfig runs by the package's trigger.\nset -e\n")
  file(CHMOD ${_control}/${_script} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  "${_control}/shlibs;${_control}/triggers;${_control}/postinst;${_control}/postrm")
# lintian is told why they are empty.
if(BUILD_SHARED_LIBS)
  set(_overrides ${PROJECT_BINARY_DIR}/debian/lintian/${_library_package})
  file(WRITE ${_overrides} "# The ldconfig trigger does the work of these scripts, which keep CPack from writing
# ones that call ldconfig.
${_library_package}: maintainer-script-empty [postinst]
${_library_package}: maintainer-script-empty [postrm]
")
  install(FILES ${_overrides} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    COMPONENT Library EXCLUDE_FROM_ALL)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each package's copyright (the Debian machine-readable format, the licence's text indented)
# and changelog, installed only as part of a package.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE _licence)
set(_licence_text "")
foreach(_line IN LISTS _licence)
  if(_line STREQUAL "")
    string(APPEND _licence_text " .\n")
  else()
    string(APPEND _licence_text " ${_line}\n")
  endif()
endforeach()
# string(TIMESTAMP) formats only the environment's epoch: it is set for that call alone, and the
# configure's environment left as it was (a compiler checks the variable's form when it is set).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
else()
  set(ENV{SOURCE_DATE_EPOCH} ${ITEMBUF_SOURCE_DATE_EPOCH})
  string(TIMESTAMP _date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
find_program(ITEMBUF_GZIP gzip)
set(_package_of_Library ${_library_package})
set(_package_of_Development itembuf-dev)
set(_package_of_Demo itembuf-demo)
foreach(_component IN LISTS _components)
  set(_package ${_package_of_${_component}})
  set(_doc ${PROJECT_BINARY_DIR}/debian/${_package})
  file(WRITE ${_doc}/copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: itembuf
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
Source: ${PROJECT_HOMEPAGE_URL}

Files: *
Copyright: 2026 The itembuf authors
License: Expat
${_licence_text}")
  file(WRITE ${_doc}/changelog.Debian "${_package} (${PROJECT_VERSION}-1) unstable; urgency=medium

  * Release ${PROJECT_VERSION}: see ${ITEMBUF_DEB_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package}/changelog.gz.

 -- ${CPACK_PACKAGE_CONTACT}  ${_date}
")
  # The project's changelog in each package, as Debian's upstream changelog, so that the
  # pointer above names a file of the package itself.
  configure_file(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${_doc}/changelog COPYONLY)
  if(ITEMBUF_GZIP)
    execute_process(COMMAND ${ITEMBUF_GZIP} -9nf ${_doc}/changelog.Debian ${_doc}/changelog)
  endif()
  install(FILES ${_doc}/copyright ${_doc}/changelog.Debian.gz ${_doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_package} COMPONENT ${_component}
    EXCLUDE_FROM_ALL)
endforeach()
include(CPack)
