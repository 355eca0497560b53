# Compile options shared by every target of the project, as an interface target, so that
# warnings and sanitizers stay out of the global flags and out of the installed package.
add_library(itembuf_options INTERFACE)
target_compile_options(itembuf_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(ITEMBUF_WERROR)
  target_compile_options(itembuf_options INTERFACE -Werror)
endif()
if(ITEMBUF_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(itembuf_options INTERFACE ${_san})
  target_link_options(itembuf_options INTERFACE ${_san})
endif()

# Every target links this through itembuf_use_options, which keeps it out of the export set.
function(itembuf_use_options target)
  target_link_libraries(${target} PRIVATE $<BUILD_INTERFACE:itembuf_options>)
endfunction()

# Installs a folder's public headers to include/itembuf/<folder>/, where their relative
# includes ("../runtime/x.h") still resolve.
function(itembuf_install_headers folder)
  install(FILES ${ARGN} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/itembuf/${folder})
endfunction()
