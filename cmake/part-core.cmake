# The host core: the host's panel, its services and dialogs, its drawing and
# commands. zvenhost is its command line; tests/testhost shares its host
# behaviour and adds its recording and scripting.
#
# CLI11 and nlohmann/json are header-only. A cross build takes the Debian
# headers from a copy in the build tree, so the MinGW compilers see them
# without seeing the rest of /usr/include.
find_path(JX_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
find_path(JX_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT JX_CLI11_DIR OR NOT JX_JSON_DIR)
  message(FATAL_ERROR "CLI11 and nlohmann/json headers are missing (bash scripts/deps.sh installs them)")
endif()
if(CMAKE_CROSSCOMPILING)
  set(JX_HOSTDEPS_INCLUDE ${CMAKE_BINARY_DIR}/hostdeps)
  file(COPY ${JX_CLI11_DIR}/CLI ${JX_JSON_DIR}/nlohmann DESTINATION ${JX_HOSTDEPS_INCLUDE})
else()
  set(JX_HOSTDEPS_INCLUDE ${JX_CLI11_DIR} ${JX_JSON_DIR})
endif()

# The version zvenhost reports: dist/VERSION as it was at build time.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${JX_ROOT}/dist/VERSION)
if(EXISTS ${JX_ROOT}/dist/VERSION)
  file(STRINGS ${JX_ROOT}/dist/VERSION JX_VERSION LIMIT_COUNT 1)
  string(STRIP "${JX_VERSION}" JX_VERSION)
else()
  set(JX_VERSION unknown)
endif()

file(GLOB JX_HOSTCORE_SRCS CONFIGURE_DEPENDS ${JX_ROOT}/host/*.cpp)
list(REMOVE_ITEM JX_HOSTCORE_SRCS ${JX_ROOT}/host/zvenhost.cpp)
add_library(hostcore STATIC ${JX_HOSTCORE_SRCS})
target_include_directories(hostcore PUBLIC ${JX_ROOT})
target_include_directories(hostcore SYSTEM PUBLIC ${JX_HOSTDEPS_INCLUDE})
target_link_libraries(hostcore PUBLIC far ${JX_SYSLIBS})
target_compile_definitions(hostcore PRIVATE JX_MODULE_FILE="jxzven${CMAKE_SHARED_LIBRARY_SUFFIX}"
                                            JX_VERSION="${JX_VERSION}")

# The scripted host of the unit tests is the same host underneath.
if(TARGET testhost)
  get_target_property(_jx_testhost_type testhost TYPE)
  if(_jx_testhost_type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(testhost PUBLIC hostcore)
  endif()
endif()
