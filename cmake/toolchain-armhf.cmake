# Cross build for 32-bit ARM (armhf) with Debian's cross compiler and the
# multiarch libraries in /usr/lib/arm-linux-gnueabihf. Programs of the build
# (tests) run through user-mode emulation.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# GCC's notes on the argument passing changed in GCC 7.1 concern only code
# built with GCC 6 and older, of which nothing is linked here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
find_program(PELORIN_QEMU_ARM NAMES qemu-arm-static qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELORIN_QEMU_ARM})
# The target's pkg-config files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
