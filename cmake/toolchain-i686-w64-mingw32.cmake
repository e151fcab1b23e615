# Cross build of the x86 plug-in (the primary product) with mingw-w64.
# The -posix compiler variant is needed: the win32-thread variant has no std::mutex,
# which the unit-test framework uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
