# Windows builds (MinGW-w64 cross compilers, see cmake/toolchain-mingw-*.cmake):
# the host's record layout checked at compile time, the module's export table
# checked after every link, the shipped DLL stripped, and optionally the unit
# tests built as Windows programs to run under wine.
if(NOT WIN32)
  return()
endif()

# The 32-bit layout of the host's records is a compile-time fact; any module
# build for Windows proves it, with or without the exported functions.
if(EXISTS ${JX_ROOT}/far/far.h)
  add_library(jx_check_far OBJECT ${JX_ROOT}/cmake/check-far.cpp)
  target_link_libraries(jx_check_far PRIVATE far)
endif()

# The version the package is named by, dist/VERSION, also goes into the
# version resources of the DLL and of zvenhost.exe: "1.2.3" gives the numbers
# 1,2,3,0.
file(STRINGS ${JX_ROOT}/dist/VERSION JX_VERSION LIMIT_COUNT 1)
string(STRIP "${JX_VERSION}" JX_VERSION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${JX_ROOT}/dist/VERSION)
string(REGEX MATCHALL "[0-9]+" JX_VERSION_NUMBERS "${JX_VERSION}")
list(APPEND JX_VERSION_NUMBERS 0 0 0 0)
list(SUBLIST JX_VERSION_NUMBERS 0 4 JX_VERSION_NUMBERS)
string(REPLACE ";" "," JX_VERSION_COMMAS "${JX_VERSION_NUMBERS}")
enable_language(RC)
# jx_version_resource(<target> <file name> <VFT_DLL|VFT_APP> <description>)
function(jx_version_resource target file type description)
  get_filename_component(JX_RC_NAME ${file} NAME_WE)
  set(JX_RC_FILE ${file})
  set(JX_RC_TYPE ${type})
  set(JX_RC_DESCRIPTION ${description})
  configure_file(${JX_ROOT}/cmake/version.rc.in ${CMAKE_BINARY_DIR}/${JX_RC_NAME}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/${JX_RC_NAME}.rc)
endfunction()
if(TARGET zvenhost)
  jx_version_resource(zvenhost zvenhost.exe VFT_APP "zvenhost - FAR Manager 1.70 in front of JX ZVEN documents")
endif()

# The code pages a Windows test run sees (see scripts/wine-env.sh).
add_executable(jx_wine_probe ${JX_ROOT}/cmake/wine-probe.cpp)
target_link_libraries(jx_wine_probe PRIVATE ${JX_SYSLIBS})
target_link_options(jx_wine_probe PRIVATE -static)

if(TARGET jxzven)
  # The export list is fixed by the .def file whether or not the functions are
  # marked dllexport, so no stray symbol reaches the table; on i686 the linker's
  # stdcall fixup maps the plain names to the decorated definitions.
  target_sources(jxzven PRIVATE ${CMAKE_CURRENT_LIST_DIR}/jxzven.def)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(jxzven PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  target_link_options(jxzven PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)

  jx_version_resource(jxzven jxzven.dll VFT_DLL "JX ZVEN documents - a FAR Manager 1.70 plugin")

  # The host finds the exports by plain name and loads us beside nothing but
  # the system's own DLLs; a link that breaks either must fail the build.
  find_program(JX_BASH bash REQUIRED)
  add_custom_command(TARGET jxzven POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env JX_OBJDUMP=${CMAKE_OBJDUMP}
            ${JX_BASH} ${JX_ROOT}/scripts/check-exports.sh $<TARGET_FILE:jxzven>
            --objects $<TARGET_OBJECTS:jxzven>
    COMMENT "Checking the export and import tables of jxzven.dll"
    VERBATIM COMMAND_EXPAND_LISTS)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/windows-tests.cmake OPTIONAL)
