# The report tools of zvenhost (check, export, diff) are the room host/report
# (cmake/part-rooms.cmake); their tests and benchmark.
if(TARGET bench_report)
  target_link_libraries(bench_report PRIVATE host_report)
endif()

if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING)
  if(NOT TARGET GTest::gtest)
    message(FATAL_ERROR "The report tests need GoogleTest (bash scripts/deps.sh test installs it)")
  endif()
  file(GLOB JX_REPORT_TESTS CONFIGURE_DEPENDS ${JX_ROOT}/tests/report/*.cpp)
  if(JX_REPORT_TESTS)
    add_executable(test_report ${JX_REPORT_TESTS})
    target_link_libraries(test_report PRIVATE host_report GTest::gtest GTest::gtest_main)
    target_compile_definitions(test_report PRIVATE JX_TEST_DATA="${JX_ROOT}/tests/data")
    gtest_discover_tests(test_report DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()

  # End to end: the reports read back with Python's csv and json modules,
  # through zvenhost (not built with JX_HOST=OFF, which part-host.cmake says).
  if(TARGET zvenhost)
    find_program(JX_PYTHON3 python3)
    if(NOT JX_PYTHON3)
      message(FATAL_ERROR "The reports' end-to-end test needs python3 (bash scripts/deps.sh test installs it)")
    endif()
    add_test(NAME e2e_report COMMAND ${JX_PYTHON3} ${JX_ROOT}/tests/e2e/report_test.py)
    set_tests_properties(e2e_report PROPERTIES LABELS e2e
      ENVIRONMENT "ZVENHOST=$<TARGET_FILE:zvenhost>;JX_BUILD_DIR=${CMAKE_BINARY_DIR}")
    # Many files and folders, and the HTML page opened in headless Chromium
    # (bash scripts/deps.sh test installs it; without it that case skips).
    add_test(NAME e2e_many COMMAND ${JX_PYTHON3} ${JX_ROOT}/tests/e2e/many_test.py)
    set_tests_properties(e2e_many PROPERTIES LABELS e2e
      ENVIRONMENT "ZVENHOST=$<TARGET_FILE:zvenhost>;JX_BUILD_DIR=${CMAKE_BINARY_DIR}")
  endif()
endif()
