# SPDX-License-Identifier: MIT
# 32-bit x86 Linux programs (gcc-multilib), linked statically and run under qemu-i386's
# user-mode emulation: the kernel here runs no 32-bit code of its own. SSE2 arithmetic,
# as in the 32-bit Windows build, so that doubles round as on x86-64; long double stays
# the x87 80-bit type.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
