# itembuf_add_layer(NAME SOURCES src... [PUBLIC_HEADERS h...]): one layer of the library as an
# object library, defined in the layer's own folder. The layers' objects make up the one library
# `itembuf` (itembuf/CMakeLists.txt), which carries their public headers as its installed
# header set. Headers not listed stay internal: they are never installed.
function(itembuf_add_layer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_HEADERS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  list(TRANSFORM ARG_PUBLIC_HEADERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  target_sources(${name} PUBLIC FILE_SET HEADERS
    BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${ARG_PUBLIC_HEADERS})
  target_include_directories(${name} PUBLIC ${ITEMBUF_GENERATED_INCLUDE_DIR})
  # The export macro of the generated itembuf/export.h marks what the library exports when it is
  # compiled into itembuf itself.
  target_compile_definitions(${name} PRIVATE itembuf_EXPORTS)
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # A section per function and object, so that a program's linker can leave out what it does
  # not use (--gc-sections).
  target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  if(BUILD_SHARED_LIBS)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  itembuf_use_options(${name})
endfunction()
