# Cross-builds the plug-ins and their tests for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu; ctest runs the tests under qemu-aarch64 (Debian's qemu-user):
#   cmake --preset aarch64 && cmake --build --preset aarch64 && ctest --preset aarch64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TAVRENIX_CROSS_PREFIX aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TAVRENIX_CROSS_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${TAVRENIX_CROSS_PREFIX}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRENIX_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built for the target run under the emulator, with the target's own C and C++ runtime.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${TAVRENIX_CROSS_PREFIX})

# pkg-config reads the target's own .pc files, from Debian's multiarch -dev packages (for the
# renderer: libsndfile1-dev:arm64 and liblilv-dev:arm64), and never this machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TAVRENIX_CROSS_PREFIX}/pkgconfig:/usr/share/pkgconfig)
