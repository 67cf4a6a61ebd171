# Programmatic identifiers that libraries register, collected for components.reg.
#   halcyra_register_components(<library target> <progid>...)
function(halcyra_register_components target)
  foreach(progid IN LISTS ARGN)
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

# A GoogleTest program; its tests run with waits scaled to zero and offscreen Qt.
#   halcyra_add_gtest(<name> SOURCES ... LIBS ...)
function(halcyra_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "HALCYRA_WAIT_SCALE=0;QT_QPA_PLATFORM=offscreen")
endfunction()

# Adds every listed subfolder that exists, so parts of the tree can grow independently.
macro(halcyra_add_existing_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endmacro()
