# Programmatic identifiers that libraries register, collected for components.reg.
# Each identifier is written once, as the kProgId of its class; CMake reads it from
# the class's header (a path under include/, or beside the calling CMakeLists.txt).
#   halcyra_register_components(<library target> <header>...)
function(halcyra_register_components target)
  foreach(header IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    else()
      set(path ${PROJECT_SOURCE_DIR}/include/${header})
    endif()
    if(NOT EXISTS ${path})
      message(FATAL_ERROR "halcyra_register_components(${target}): no header ${header}")
    endif()
    file(STRINGS ${path} lines REGEX "kProgId = \"[^\"]+\"")
    list(LENGTH lines count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "${header} must declare exactly one kProgId (found ${count})")
    endif()
    string(REGEX REPLACE ".*kProgId = \"([^\"]+)\".*" "\\1" progid "${lines}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    set_property(GLOBAL APPEND PROPERTY HALCYRA_COMPONENT_LINES
      "${progid}\t$<TARGET_FILE:${target}>")
  endforeach()
endfunction()

# Written beside the platform library, where the registry looks for it.
function(halcyra_write_component_registry)
  get_property(lines GLOBAL PROPERTY HALCYRA_COMPONENT_LINES)
  list(JOIN lines "\n" content)
  file(GENERATE OUTPUT ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/components.reg
       CONTENT "${content}\n")
endfunction()

# Public headers live under include/ and are included by path
# ("platform/database/Connection.h"); a library's internal headers stay under
# src/, reachable only while building that library (and from white-box tests).
function(halcyra_library_includes target)
  target_include_directories(${target}
    PUBLIC ${PROJECT_SOURCE_DIR}/include
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
endfunction()
