include(GoogleTest)

# Every test sets its own environment, whoever starts ctest: waits scaled to zero,
# Qt on the offscreen platform, and a runtime folder of the build's own
# (XDG_RUNTIME_DIR, private to the user) for the sockets of the servers tests start,
# made by the fixture halcyra_test_runtime.
set(HALCYRA_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
# A socket's path must fit in 108 bytes: a deep build folder keeps its runtime folder
# in /tmp instead, under a name of its own.
string(LENGTH "${HALCYRA_TEST_RUNTIME_DIR}/TWMsgBox-offscreen.sock" socket_path_length)
if(socket_path_length GREATER 100)
  string(MD5 build_hash "${CMAKE_BINARY_DIR}")
  string(SUBSTRING "${build_hash}" 0 12 build_hash)
  set(HALCYRA_TEST_RUNTIME_DIR /tmp/halcyra-test-runtime-${build_hash})
endif()
# Under the sanitizers, leaks of system libraries a real X session loads are not ours
# (tests/lsan.supp); other builds ignore the variable.
set(HALCYRA_TEST_ENVIRONMENT
  HALCYRA_WAIT_SCALE=0 QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${HALCYRA_TEST_RUNTIME_DIR}
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp)

# The fixture every test requires: the runtime folder, made private.
function(halcyra_add_test_runtime)
  add_test(NAME halcyra_test_runtime
    COMMAND ${CMAKE_COMMAND} -D FOLDER=${HALCYRA_TEST_RUNTIME_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/TestRuntimeFolder.cmake)
  set_tests_properties(halcyra_test_runtime PROPERTIES FIXTURES_SETUP halcyra_test_runtime)
endfunction()

# A GoogleTest program; each of its tests is a test of its own.
#   halcyra_add_gtest(<name> SOURCES ... LIBS ...)
function(halcyra_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # The discovered tests get their environment from a file ctest reads after their
  # list: gtest_discover_tests would split the variables' list into loose words.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${script}
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT \"${HALCYRA_TEST_ENVIRONMENT}\" FIXTURES_REQUIRED halcyra_test_runtime)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# A Qt Test program, run as one test.
#   halcyra_add_qtest(<name> SOURCES ... LIBS ...)
function(halcyra_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${HALCYRA_TEST_ENVIRONMENT}" FIXTURES_REQUIRED halcyra_test_runtime)
endfunction()
