include(GoogleTest)

# Every test runs headless. The discovered tests take one environment item only (the module
# splits a list into separate properties), so scripts/test also exports QT_QUICK_BACKEND.
set(TARVIC_TEST_ENV QT_QPA_PLATFORM=offscreen)

# tarvic_add_test(NAME SOURCES ... LIBS ...): one Google Test binary, each test case a ctest test.
# A binary that needs a QApplication brings its own main(); the others link GTest::gtest_main.
# A parameterised test names its cases with a name generator; ctest takes those names as they are
# (NO_PRETTY_VALUES), not the printed parameter, which for a struct is its raw bytes, addresses
# included, so that names stay short and the same from one build to the next.
# Every source is compiled with tests/support/qt_printers.h included first, so that a failed
# comparison of Qt's strings prints their text.
# With SCREENS WIDTHxHEIGHT..., every test case runs once on each screen: its ctest name ends with
# the screen (".1024x768") and the binary, whose main() makes the screen, gets
# --screen=WIDTHxHEIGHT. The binary knows its screens (TARVIC_TEST_SCREENS), so that one run
# without that argument covers them all, as the ctest NAME.run_whole_on_every_screen does.
function(tarvic_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SCREENS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/qt_printers.h)
  if(NOT ARG_SCREENS)
    tarvic_discover_tests(${name})
    return()
  endif()
  list(JOIN ARG_SCREENS " " screens)
  target_compile_definitions(${name} PRIVATE TARVIC_TEST_SCREENS="${screens}")
  foreach(screen IN LISTS ARG_SCREENS)
    tarvic_discover_tests(${name} EXTRA_ARGS --screen=${screen} TEST_SUFFIX .${screen})
  endforeach()
  add_test(NAME ${name}.run_whole_on_every_screen COMMAND ${name})
  set_tests_properties(${name}.run_whole_on_every_screen PROPERTIES
    ENVIRONMENT "${TARVIC_TEST_ENV}" TIMEOUT 240)
endfunction()

# tarvic_add_test_helper(NAME SOURCES ... LIBS ...): a program that tests start, a stand-in for
# another program or a tool, built into test-helpers/ of the build tree, so that tests/ holds the
# test programs alone: each of those passes when it is run whole, with no argument.
function(tarvic_add_test_helper name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/test-helpers)
endfunction()

function(tarvic_discover_tests name)
  gtest_discover_tests(${name}
    ${ARGN}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "${TARVIC_TEST_ENV}" TIMEOUT 120)
endfunction()
