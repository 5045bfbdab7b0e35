# Cross-builds the plug-in as a 64-bit Windows DLL with Debian's mingw-w64 (posix threads):
#   cmake --preset windows && cmake --build --preset windows
# or by hand: cmake -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVRENIX_MINGW_PREFIX x86_64-w64-mingw32)
# The posix flavour: the win32 one lacks std::thread and std::mutex, which the tests use.
set(CMAKE_C_COMPILER ${TAVRENIX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVRENIX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVRENIX_MINGW_PREFIX}-windres)
set(CMAKE_AR ${TAVRENIX_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVRENIX_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRENIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The parameter texts must come out byte for byte as on Linux. msvcrt's printf family rounds
# ties away from zero and spells infinity "1.#INF"; mingw-w64's own C99 family does neither.
# libstdc++ already asks for the latter in <cstdio>, but a C header read first would not.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1")

# Everything static: a host loads tavrenix.dll alone, and the posix runtime would otherwise pull
# in libwinpthread-1.dll, libstdc++-6.dll and libgcc_s_seh-1.dll, which no user has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

