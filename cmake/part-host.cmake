# zvenhost, the host emulator, with the files the module finds beside itself
# in the build directory, the small stand-in module that tests the host alone,
# and the end-to-end tests that drive the built module through zvenhost.
if(NOT JX_HOST)
  if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING)
    message(STATUS "JX_HOST is OFF: zvenhost and the end-to-end tests through it are not built")
  endif()
  return()
endif()

add_executable(zvenhost ${JX_ROOT}/host/cli/main.cpp)
target_link_libraries(zvenhost PRIVATE host_cli)
if(WIN32)
  # One self-contained program, to run under wine beside the DLL.
  target_link_options(zvenhost PRIVATE -static -static-libgcc -static-libstdc++)
else()
  # The module is found beside zvenhost, libwin32.so beside both.
  set_target_properties(zvenhost PROPERTIES BUILD_RPATH "$ORIGIN")
endif()

# The language, help and dictionary files ship beside the module; the build
# directory holds them the same way so the default module folder works.
file(GLOB JX_DIST_FILES CONFIGURE_DEPENDS ${JX_ROOT}/dist/*.lng ${JX_ROOT}/dist/*.hlf ${JX_ROOT}/dist/zven3.ini)
set(JX_DIST_COPIES)
foreach(src ${JX_DIST_FILES})
  get_filename_component(name ${src} NAME)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${src} VERBATIM)
  list(APPEND JX_DIST_COPIES ${CMAKE_BINARY_DIR}/${name})
endforeach()
add_custom_target(jx_dist_files ALL DEPENDS ${JX_DIST_COPIES})
add_dependencies(zvenhost jx_dist_files)
if(TARGET jxzven)
  add_dependencies(jxzven jx_dist_files)
endif()

# A module of our own with the ten exports, exercising every host service the
# real one uses; it lives in its own folder with its own language files.
add_library(zvenfake SHARED ${JX_ROOT}/tests/e2e/fakemod/fakemod.cpp)
target_include_directories(zvenfake PRIVATE ${JX_ROOT})
target_link_libraries(zvenfake PRIVATE far ${JX_SYSLIBS})
set_target_properties(zvenfake PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fakemod
                                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fakemod)
if(WIN32)
  target_link_options(zvenfake PRIVATE -static-libgcc -static-libstdc++ -static -Wl,--kill-at)
else()
  set_target_properties(zvenfake PROPERTIES BUILD_RPATH "$ORIGIN/..")
endif()

# The interactive host's screens, tested as models without a terminal.
if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING)
  file(GLOB JX_HOSTUI_TESTS CONFIGURE_DEPENDS ${JX_ROOT}/tests/hostui/*.cpp)
  if(JX_HOSTUI_TESTS)
    add_executable(test_hostui ${JX_HOSTUI_TESTS})
    target_link_libraries(test_hostui PRIVATE host_live GTest::gtest GTest::gtest_main)
    target_compile_definitions(test_hostui PRIVATE JX_SAMPLE="${JX_ROOT}/dist/samples/payments.txt"
                                                   JX_DIST="${JX_ROOT}/dist")
    gtest_discover_tests(test_hostui DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endif()

# The interactive panel's speed on a large file (scripts/bench.sh runs it).
if(JX_BENCH AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND TARGET jxzven)
  add_executable(bench_live ${JX_ROOT}/bench/host/bench_live.cpp)
  target_link_libraries(bench_live PRIVATE host_live)
  target_compile_definitions(bench_live PRIVATE JX_SAMPLE="${JX_ROOT}/dist/samples/payments.txt")
  add_dependencies(bench_live jxzven)
  # The selection, the filter and the value counts: their speed, and their
  # figures against check and export (tests/e2e/select_figures.sh).
  add_executable(bench_select ${JX_ROOT}/bench/host/bench_select.cpp)
  target_link_libraries(bench_select PRIVATE host_live)
  target_compile_definitions(bench_select PRIVATE JX_SAMPLE="${JX_ROOT}/dist/samples/payments.txt")
  add_dependencies(bench_select jxzven)
  if(JX_TESTS)
    add_test(NAME e2e_select_figures COMMAND bash ${JX_ROOT}/tests/e2e/select_figures.sh
             $<TARGET_FILE:bench_select> $<TARGET_FILE:zvenhost> $<TARGET_FILE:jxzven> 23000)
    set_tests_properties(e2e_select_figures PROPERTIES LABELS e2e TIMEOUT 300)
  endif()
endif()

# End-to-end tests: one CTest test per case of the runner, which takes the
# host command from ZVENHOST so the same cases run under wine. What they need
# is required here: a missing piece fails the configure, so the tests can
# never be left out without a word.
if(JX_TESTS AND NOT CMAKE_CROSSCOMPILING)
  find_program(JX_BASH bash)
  find_program(JX_TMUX tmux)
  if(NOT JX_BASH)
    message(FATAL_ERROR "The end-to-end tests need bash (bash scripts/deps.sh test installs what they need)")
  endif()
  if(NOT JX_TMUX)
    message(FATAL_ERROR "The interactive panel's end-to-end tests need tmux (bash scripts/deps.sh test installs it)")
  endif()
  if(NOT TARGET jxzven)
    message(FATAL_ERROR "The end-to-end tests drive the module, and jxzven/ builds none")
  endif()
  # jx_add_script_cases(SCRIPT PREFIX WHAT TIMEOUT ENV [DEPENDS...]): one CTest
  # test per case that "SCRIPT --list" names, run as "SCRIPT CASE" (TIMEOUT
  # empty: CTest's own); none named fails the configure.
  function(jx_add_script_cases script prefix what timeout env)
    execute_process(COMMAND ${JX_BASH} ${JX_ROOT}/${script} --list
                    OUTPUT_VARIABLE cases OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${JX_ROOT}/${script} ${ARGN})
    if(NOT rc EQUAL 0 OR cases STREQUAL "")
      message(FATAL_ERROR "${script} --list named no ${what} (exit code ${rc})")
    endif()
    string(REPLACE "\n" ";" cases "${cases}")
    foreach(case ${cases})
      add_test(NAME ${prefix}${case} COMMAND ${JX_BASH} ${JX_ROOT}/${script} ${case})
      set_tests_properties(${prefix}${case} PROPERTIES LABELS e2e ENVIRONMENT "${env}")
      if(timeout)
        set_tests_properties(${prefix}${case} PROPERTIES TIMEOUT ${timeout})
      endif()
    endforeach()
  endfunction()
  set(JX_E2E_ENV "ZVENHOST=$<TARGET_FILE:zvenhost>;JX_BUILD_DIR=${CMAKE_BINARY_DIR};JX_FAKEMOD=$<TARGET_FILE:zvenfake>")
  jx_add_script_cases(tests/e2e/run.sh e2e_ case "" "${JX_E2E_ENV}")
  # The hostile cases (Linux only): one file of cases per concern.
  if(NOT WIN32)
    file(GLOB JX_HOSTILE_PARTS ${JX_ROOT}/tests/e2e/hostile/*.sh)
    jx_add_script_cases(tests/e2e/hostile.sh e2e_hostile_ case 120 "${JX_E2E_ENV}" ${JX_HOSTILE_PARTS})
  endif()
  # The interactive panel in tmux: one test per scenario.
  jx_add_script_cases(tests/e2e/panel.sh e2e_panel_ scenario 120 "${JX_E2E_ENV}")
endif()
