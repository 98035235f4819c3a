include(GoogleTest)

# Every test runs headless. The discovered tests take one environment item only (the module
# splits a list into separate properties), so scripts/test also exports QT_QUICK_BACKEND.
set(TARVIC_TEST_ENV QT_QPA_PLATFORM=offscreen)

# tarvic_add_test(NAME SOURCES ... LIBS ...): one Google Test binary, each test case a ctest test.
# A binary that needs a QApplication brings its own main(); the others link GTest::gtest_main.
function(tarvic_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "${TARVIC_TEST_ENV}" TIMEOUT 120)
endfunction()
