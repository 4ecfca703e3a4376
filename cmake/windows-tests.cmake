# The unit tests built as Windows programs, so the module's code also meets the
# real Windows API (run under wine: scripts/wine-env.sh, ctest in the build).
# Included by part-windows.cmake.
#
# A test file that depends on the Linux stand-in itself (named *_linux_test.cpp,
# or using winlinux.h, POSIX headers or calls) cannot build here and is left out;
# the list of left-out files is printed at configure time. Files named in
# JX_WIN_TESTS_SKIP (names relative to tests/) are left out as well.
include_guard(GLOBAL)

option(JX_WIN_TESTS "Build the unit tests as Windows programs for wine" ON)
set(JX_WIN_TESTS_SKIP "" CACHE STRING "Test files (relative to tests/) not built for Windows")
set(JX_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows tests")
if(NOT JX_WIN_TESTS)
  return()
endif()
if(NOT EXISTS ${JX_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(WARNING "No GoogleTest sources in ${JX_GTEST_SOURCE_DIR}: Windows tests not built")
  return()
endif()

# GoogleTest from source with the same compiler; win32 threads, no pthreads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${JX_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    # Their warnings are not ours to fix.
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()
# The win32 thread model of GCC 12 has no std::mutex; our customisation header
# stands in where GoogleTest would use it.
target_include_directories(gtest BEFORE PUBLIC ${CMAKE_CURRENT_LIST_DIR}/gtest-mingw)

# jx_linux_only(<file> <out-var>): the reason why a test source (or a header
# of the tests it includes) builds on Linux only, or empty.
function(jx_linux_only src out)
  set(reason "")
  get_filename_component(name ${src} NAME_WE)
  if(name MATCHES "_linux(_test)?$")
    set(${out} "named as Linux only" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${src} hits REGEX
    "^[ \t]*#[ \t]*include[ \t]*[<\"](winlinux|unistd|dirent|dlfcn|fcntl|signal|termios|pwd|sys/[a-z_]+)\\.h[>\"]")
  if(hits)
    list(GET hits 0 hit)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" hit "${hit}")
    set(reason "includes ${hit}")
  else()
    file(STRINGS ${src} hits REGEX "(^|[^A-Za-z0-9_:.])(setenv|unsetenv|mkdtemp|mkstemp|fork|getpid)[ \t]*\\(")
    if(hits)
      set(reason "calls POSIX functions")
    endif()
  endif()
  if(NOT reason)
    # The tests' own headers, found beside the file or under tests/.
    get_filename_component(dir ${src} DIRECTORY)
    file(STRINGS ${src} incs REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(inc ${incs})
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" inc "${inc}")
      foreach(base ${dir} ${JX_ROOT}/tests)
        if(EXISTS ${base}/${inc} AND NOT reason)
          jx_linux_only(${base}/${inc} sub)
          if(sub)
            set(reason "${inc} ${sub}")
          endif()
        endif()
      endforeach()
    endforeach()
  endif()
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

# jx_windows_sources(<out-var> <files...>): the files that build for Windows.
function(jx_windows_sources out)
  set(keep "")
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${JX_ROOT}/tests ${src})
    jx_linux_only(${src} why)
    if(rel IN_LIST JX_WIN_TESTS_SKIP)
      message(STATUS "Windows tests: ${rel} left out (JX_WIN_TESTS_SKIP)")
    elseif(why)
      message(STATUS "Windows tests: ${rel} left out: ${why}")
    else()
      list(APPEND keep ${src})
    endif()
  endforeach()
  set(${out} ${keep} PARENT_SCOPE)
endfunction()

enable_testing()
# Not part of "all": a test file that does not port must not stop the DLL build.
add_custom_target(jx_win_tests)
find_program(JX_BASH bash REQUIRED)
# Under wine the test data is reached through drive Z:, wine's view of "/".
set(jx_test_data "Z:${JX_ROOT}/tests/data")

file(GLOB jx_testhost_srcs CONFIGURE_DEPENDS ${JX_ROOT}/tests/testhost/*.cpp)
jx_windows_sources(jx_testhost_srcs ${jx_testhost_srcs})
jx_add_testhost(${jx_testhost_srcs})
if(jx_testhost_srcs)
  set_target_properties(testhost PROPERTIES EXCLUDE_FROM_ALL ON)
  target_link_libraries(testhost PUBLIC host_core)
endif()

foreach(area ${JX_TEST_AREAS})
  file(GLOB tsrcs CONFIGURE_DEPENDS ${JX_ROOT}/tests/${area}/*.cpp)
  jx_windows_sources(tsrcs ${tsrcs})
  if(tsrcs)
    add_executable(test_${area} EXCLUDE_FROM_ALL ${tsrcs})
    add_dependencies(jx_win_tests test_${area})
    target_link_libraries(test_${area} PRIVATE ${JX_TEST_DEPS_${area}} ${JX_SYSLIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(test_${area} PRIVATE JX_TEST_DATA="${jx_test_data}")
    # One self-contained program: nothing to copy beside it into the prefix.
    target_link_options(test_${area} PRIVATE -static)
    add_test(NAME win_${area}
             COMMAND ${JX_BASH} ${JX_ROOT}/scripts/wine-env.sh console $<TARGET_FILE:test_${area}> --gtest_brief=1)
    set_tests_properties(win_${area} PROPERTIES LABELS wine TIMEOUT 600)
  endif()
endforeach()
# The exports are tested in-process, as the host calls them.
if(TARGET test_jxzven)
  file(GLOB jx_export_cpps CONFIGURE_DEPENDS ${JX_ROOT}/jxzven/*.cpp)
  target_sources(test_jxzven PRIVATE ${jx_export_cpps})
endif()

# The tests that drive the module through its exports and its host services
# (exports, panel, settings, host operations) in one program: a 32-bit wine
# start under emulation costs more than these tests take, so one start serves
# them all (scripts/test.d/45-win32.sh).
set(jx_module_tests "")
foreach(area plugin config main jxzven)
  if(TARGET test_${area})
    get_target_property(srcs test_${area} SOURCES)
    list(APPEND jx_module_tests ${srcs})
  endif()
endforeach()
list(REMOVE_DUPLICATES jx_module_tests)
if(jx_module_tests)
  add_executable(test_module EXCLUDE_FROM_ALL ${jx_module_tests})
  target_link_libraries(test_module PRIVATE main testhost ${JX_SYSLIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_module PRIVATE JX_TEST_DATA="${jx_test_data}")
  target_link_options(test_module PRIVATE -static)
endif()
