# quillmere_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENV "A=1;B=2"] [LOCK <resource>] [NO_QT])
#
# One GoogleTest binary registered with CTest. Qt binaries use the shared test main
# (a QGuiApplication on the offscreen platform unless the environment chooses another).
# Several environment variables cannot be passed through gtest_discover_tests' PROPERTIES
# in CMake 3.25, so they are applied from a generated include file. LOCK keeps the binary's
# tests from running at the same time as any other test holding the same lock (for example
# tests that move the X pointer or take the keyboard focus: "x11-input").
function(quillmere_add_test name)
  cmake_parse_arguments(ARG "NO_QT" "LOCK" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_NO_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillmere_testsupport)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${name}
    TEST_LIST ${name}_TESTS
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 120)
  set(env "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=1;QT_QUICK_BACKEND=software")
  if(ARG_ENV)
    set(env "${ARG_ENV}")
  endif()
  set(lock "")
  if(ARG_LOCK)
    set(lock " RESOURCE_LOCK ${ARG_LOCK}")
  endif()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake
    "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\"${lock})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
endfunction()
