# SPDX-License-Identifier: MIT
# Cross-build for 32-bit Windows (XP and later) with Debian's mingw-w64, posix threads.
# SSE2 arithmetic makes doubles round as on x86-64 (no x87 excess precision); long double
# stays the x87 80-bit type. Everything links statically, as in the 64-bit build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# A linker warning is an error here, as a compiler warning is. A 32-bit stdcall routine's
# symbol carries its argument bytes (_IoReadChar@4); a .def that lists the bare export
# name is resolved to it by the stdcall fixup, asked for here so that it is no warning.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--fatal-warnings")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--fatal-warnings -Wl,--enable-stdcall-fixup")
