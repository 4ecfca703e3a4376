# The report tools of zvenhost (check, export, diff): the module's own file
# rules and parser, read directly, so that a report and the panel agree.
find_package(nlohmann_json 3 QUIET)
file(GLOB JX_REPORT_SRCS CONFIGURE_DEPENDS ${JX_ROOT}/host/report/*.cpp)
add_library(hostreport STATIC ${JX_REPORT_SRCS})
target_include_directories(hostreport PUBLIC ${JX_ROOT})
target_link_libraries(hostreport PUBLIC zven main)
if(nlohmann_json_FOUND)
  target_link_libraries(hostreport PUBLIC nlohmann_json::nlohmann_json)
elseif(EXISTS /usr/include/nlohmann/json.hpp)
  # A cross compiler does not look in the build machine's /usr/include: the
  # header-only library is copied alone, so nothing else of it leaks in.
  file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/reportdeps)
  target_include_directories(hostreport SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/reportdeps)
endif()
# The host core's report commands run on it.
target_link_libraries(hostcore PUBLIC hostreport)
if(TARGET bench_report)
  target_link_libraries(bench_report PRIVATE hostreport)
endif()

if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING AND TARGET GTest::gtest)
  file(GLOB JX_REPORT_TESTS CONFIGURE_DEPENDS ${JX_ROOT}/tests/report/*.cpp)
  if(JX_REPORT_TESTS)
    add_executable(test_report ${JX_REPORT_TESTS})
    target_link_libraries(test_report PRIVATE hostreport GTest::gtest GTest::gtest_main)
    target_compile_definitions(test_report PRIVATE JX_TEST_DATA="${JX_ROOT}/tests/data")
    gtest_discover_tests(test_report DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endif()


# End to end: the reports read back with Python's csv and json modules.
if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_program(JX_PYTHON3 python3)
  if(JX_PYTHON3 AND TARGET jxzven AND TARGET zvenhost)
    add_test(NAME e2e_report COMMAND ${JX_PYTHON3} ${JX_ROOT}/tests/e2e/report_test.py)
    set_tests_properties(e2e_report PROPERTIES LABELS e2e
      ENVIRONMENT "ZVENHOST=$<TARGET_FILE:zvenhost>;JX_BUILD_DIR=${CMAKE_BINARY_DIR}")
  endif()
endif()
