# zvenhost in rooms: host/<room>/ is one static library, host_<room>, each one
# concern, declared here from the lowest room up. A room names the rooms and
# the module's folders it uses (DEPS, LIBS) and nothing else; configuring
# checks its sources against that, so no include runs from a lower room to a
# higher one, and no two files of host/ include each other.
#
#   texts   zvenhost's own texts, one table
#   term    files and the terminal, for every command
#   core    the host as the module sees it; tests/testhost builds on it
#   report  check, export and diff over the document format
#   panel   the panel model and its drawing as text and JSON
#   live    the interactive panel
#   cli     the command table, the batch and main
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

# The unit of a file of host/: its path without the extension, so that a
# header and its source count as one.
function(jx_host_unit file out)
  file(RELATIVE_PATH rel ${JX_ROOT} ${file})
  string(REGEX REPLACE "\\.(h|cpp)$" "" rel "${rel}")
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# jx_room(<name> [DEPS <rooms>...] [LIBS <module folders>...]): the library
# host_<name> of host/<name>/. Every room in DEPS must be declared before it,
# so the rooms stand in one order and none reaches up.
function(jx_room name)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS" ${ARGN})
  foreach(dep ${ARG_DEPS})
    if(NOT TARGET host_${dep})
      message(FATAL_ERROR "host/${name}/ uses host/${dep}/, which is not declared before it: "
                          "a room uses only the rooms below it")
    endif()
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${JX_ROOT}/host/${name}/*.cpp ${JX_ROOT}/host/${name}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"[a-z0-9]+/")
    foreach(line ${lines})
      if(line MATCHES "^#include \"host/([a-z0-9]+)/")
        set(dir ${CMAKE_MATCH_1})
        if(NOT dir STREQUAL name AND NOT dir IN_LIST ARG_DEPS)
          message(FATAL_ERROR "${f} includes host/${dir}/, which the room host/${name}/ does not name in its DEPS")
        endif()
      else()
        string(REGEX REPLACE "^#include \"([a-z0-9]+)/.*" "\\1" dir "${line}")
        if(NOT dir IN_LIST ARG_LIBS)
          message(FATAL_ERROR "${f} includes ${dir}/, which the room host/${name}/ does not name in its LIBS")
        endif()
        if(line MATCHES "plugin/farapi.h")
          message(FATAL_ERROR "${f}: plugin/farapi.h is private to plugin/")
        endif()
      endif()
    endforeach()
  endforeach()
  set(deps "")
  foreach(dep ${ARG_DEPS})
    list(APPEND deps host_${dep})
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${JX_ROOT}/host/${name}/*.cpp)
  add_library(host_${name} STATIC ${srcs})
  target_include_directories(host_${name} PUBLIC ${JX_ROOT})
  target_include_directories(host_${name} SYSTEM PUBLIC ${JX_HOSTDEPS_INCLUDE})
  target_link_libraries(host_${name} PUBLIC ${deps} ${ARG_LIBS} ${JX_SYSLIBS})
  set_property(GLOBAL APPEND PROPERTY JX_ROOMS ${name})
endfunction()

jx_room(texts)
jx_room(term DEPS texts)
jx_room(core DEPS term texts LIBS far)
jx_room(report DEPS term texts LIBS main zven)
# The reports parse a file on every core (std::thread).
find_package(Threads REQUIRED)
target_link_libraries(host_report PUBLIC Threads::Threads)
jx_room(panel DEPS core report term texts LIBS far)
jx_room(live DEPS panel core report term texts LIBS far config)
jx_room(cli DEPS live panel core report term texts LIBS far config)
target_compile_definitions(host_cli PRIVATE JX_MODULE_FILE="jxzven${CMAKE_SHARED_LIBRARY_SUFFIX}"
                                            JX_VERSION="${JX_VERSION}")

# No two files of host/ include each other, whichever rooms they stand in.
get_property(_jx_rooms GLOBAL PROPERTY JX_ROOMS)
set(_jx_edges "")
foreach(room ${_jx_rooms})
  file(GLOB files ${JX_ROOT}/host/${room}/*.cpp ${JX_ROOT}/host/${room}/*.h)
  foreach(f ${files})
    jx_host_unit(${f} from)
    file(STRINGS ${f} lines REGEX "^#include \"host/[a-z0-9]+/[a-z0-9_]+\\.h\"")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"(host/[a-z0-9]+/[a-z0-9_]+)\\.h\".*" "\\1" to "${line}")
      if(NOT to STREQUAL from)
        list(APPEND _jx_edges "${from}>${to}")
      endif()
    endforeach()
  endforeach()
endforeach()
foreach(edge ${_jx_edges})
  string(REPLACE ">" ";" ends "${edge}")
  list(GET ends 0 a)
  list(GET ends 1 b)
  if("${b}>${a}" IN_LIST _jx_edges)
    message(FATAL_ERROR "${a} and ${b} include each other")
  endif()
endforeach()

# The scripted host of the unit tests is the same host underneath.
if(TARGET testhost)
  get_target_property(_jx_testhost_type testhost TYPE)
  if(_jx_testhost_type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(testhost PUBLIC host_core)
  endif()
endif()
