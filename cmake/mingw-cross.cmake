# What both Windows toolchain files share: Debian's MinGW-w64 compilers for
# CMAKE_SYSTEM_PROCESSOR, set by the toolchain file that includes this one.
# The win32 thread model needs no winpthread DLL, so the module only imports
# system DLLs.
set(CMAKE_SYSTEM_NAME Windows)

set(JX_MINGW_TRIPLE ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER   ${JX_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${JX_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER  ${JX_MINGW_TRIPLE}-windres)
set(CMAKE_AR           ${JX_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB       ${JX_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP        ${JX_MINGW_TRIPLE}-strip CACHE FILEPATH "")
set(CMAKE_OBJDUMP      ${JX_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${JX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
