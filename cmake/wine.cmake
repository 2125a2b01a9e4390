# A Windows build's programs and tests run here under Wine: `wine-run` in the build folder runs
# one with this build's Wine prefix (made once before the tests, see tests/CMakeLists.txt), the
# Qt and MinGW run-time DLLs on Wine's search path, without Wine's debug channels and with no
# offer to install Mono or Gecko. It hides the display unless KV_WINE_DISPLAY=1: the tests run on
# Xvfb, all of them on one display (a prefix's desktop belongs to the first Wine process);
# with KV_WINE_BARE=1 a program finds no DLL but its own folder's (an installed program).
# Debian 12's wine64 package keeps its loader out of PATH, in /usr/lib/wine.
find_program(KV_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)

# Wine's search path takes Windows paths, separated by ";" as a CMake list is: the Linux root is
# drive Z:.
set(wine_path)
foreach(dir IN LISTS KV_RUNTIME_DLL_DIRS)
  string(REPLACE "/" "\\" dir "Z:${dir}")
  list(APPEND wine_path "${dir}")
endforeach()
set(KV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine-run.in CONTENT [[#!/bin/sh
# Runs a Windows program of this build under Wine (written by cmake/wine.cmake).
export WINEPREFIX="@KV_WINE_PREFIX@"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${KV_WINE_BARE:-0}" = 1 ]; then unset WINEPATH; else export WINEPATH='@wine_path@'; fi
[ "${KV_WINE_DISPLAY:-0}" = 1 ] || unset DISPLAY WAYLAND_DISPLAY
exec "@KV_WINE@" "$@"
]] @ONLY)
file(COPY_FILE ${CMAKE_BINARY_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run)
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(KV_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KV_WINE_RUN})
