# Cross build for 64-bit Windows with Debian's MinGW-w64, for the protocol core only
# (-DKV_CORE_ONLY=ON); the tests run under Wine. The posix-threads variant of the compiler is
# the one with std::thread, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Everything linked in, the C++ runtime and winpthread too, so that a test runs under Wine (or
# on Windows) with no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Wine without a display, without its debug channels, in a prefix of this build's own (made once
# before the tests, see tests/CMakeLists.txt), and with no offer to install Mono or Gecko.
# Debian 12's wine64 package keeps its loader out of PATH, in /usr/lib/wine.
find_program(KV_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env -u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all
  WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDLLOVERRIDES=mscoree,mshtml= ${KV_WINE})
