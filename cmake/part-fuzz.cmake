# libFuzzer targets: every fuzz/fuzz_*.cpp is one executable, built when
# JX_FUZZ is on, with clang++ (-DCMAKE_CXX_COMPILER=clang++). The whole build
# is then instrumented for coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer, so a finding anywhere in the module is caught
# where it happens.
if(JX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "JX_FUZZ needs clang++: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # This part is read after the module's libraries were declared, and
  # add_compile_options would reach only targets declared later. The
  # language flags are taken as they stand at the end of the directory, so
  # they reach every library, the test host and the tools alike.
  string(APPEND CMAKE_CXX_FLAGS
         " -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
  # The module's shared library links with --no-undefined, which leaves no
  # room for a sanitizer runtime living in the executable; the fuzz targets
  # and tests link the module's libraries directly.
  if(TARGET jxzven)
    set_target_properties(jxzven PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()

  file(GLOB JX_FUZZ_SRCS CONFIGURE_DEPENDS ${JX_ROOT}/fuzz/fuzz_*.cpp)
  set(JX_FUZZ_TARGETS "")
  foreach(src ${JX_FUZZ_SRCS})
    get_filename_component(fname ${src} NAME_WE)
    add_executable(${fname} ${src})
    target_link_libraries(${fname} PRIVATE main)
    if(TARGET testhost)
      target_link_libraries(${fname} PRIVATE testhost)
    endif()
    target_include_directories(${fname} PRIVATE ${JX_ROOT}/fuzz)
    target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
    list(APPEND JX_FUZZ_TARGETS ${fname})
  endforeach()
  add_custom_target(fuzz_all DEPENDS ${JX_FUZZ_TARGETS})
endif()
