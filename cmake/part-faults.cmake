# tests/faults: the module under injected failures (allocations, host
# services), through its exported functions, which are compiled into the test
# program itself.
if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND TARGET testhost)
  file(GLOB JX_FAULTS_SRCS CONFIGURE_DEPENDS ${JX_ROOT}/tests/faults/*.cpp)
  if(JX_FAULTS_SRCS)
    add_executable(test_faults ${JX_FAULTS_SRCS} ${JX_ROOT}/jxzven/jxzven.cpp)
    target_link_libraries(test_faults PRIVATE main testhost GTest::gtest GTest::gtest_main)
    target_compile_definitions(test_faults PRIVATE JX_TEST_DATA="${JX_ROOT}/tests/data")
    gtest_discover_tests(test_faults DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endif()
