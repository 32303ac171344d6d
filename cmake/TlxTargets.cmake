# One library per source folder. Sources are globbed, so adding a file needs no CMake edit.
#
#   tlx_add_library(NAME [EXCLUDE subdir...] [DEPS target...])
#
# builds every .cpp below the calling folder (except the excluded sub-folders) into library NAME, with the
# repository root as include root ("foundation/thread.h"). A folder without sources yet gives an
# INTERFACE library, so the targets above it link all the same.
function(tlx_add_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(dir ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY TLX_ALL_LIBRARIES ${name})
endfunction()

# Every project library, for tests, tools and benchmarks that may use any layer.
function(tlx_link_all target)
  get_property(libs GLOBAL PROPERTY TLX_ALL_LIBRARIES)
  target_link_libraries(${target} PRIVATE ${libs})
endfunction()
