#!/usr/bin/env bash
# The Windows installer under Wine: CPack builds it from this build tree; it installs silently
# into the build's Wine prefix, with the Start-menu entry; the installed programs run from their
# own folder alone (no Qt or MinGW folder on Wine's search path): kv730r-cli.exe tells the
# project's version, kv730r-sim.exe that it is TCP only, and the window shows itself on Xvfb;
# the uninstaller removes every file the installer put there. The zip holds the same files.
#   installer_under_wine.sh WINE_RUN BUILD_DIR VERSION WORK_DIR
set -euo pipefail
wine_run=$1 build=$2 version=$3 work=$4
WINEPREFIX=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$wine_run")
fail() { echo "FAILED: $*" >&2; exit 1; }
[ "${KV_WINE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ] ||
  fail "the window needs a display: KV_WINE_DISPLAY=1 xvfb-run -a ctest (make test-windows)"
rm -rf "$work" && mkdir -p "$work"

(cd "$build" && cpack -G "NSIS;ZIP" -B "$work" > "$work/cpack.log") ||
  fail "cpack: $(tail -20 "$work/cpack.log")"
setup="$work/kv730r-$version-win64-setup.exe"
zip="$work/kv730r-$version-win64.zip"
[ -f "$setup" ] && [ -f "$zip" ] || fail "no installer or zip in $(ls "$work")"
echo "installer $(du -h "$setup" | cut -f1), zip $(du -h "$zip" | cut -f1)"

# Only the program's own folder: what a technician's Windows has.
bare() { KV_WINE_BARE=1 timeout 120 "$wine_run" "$@"; }
target='C:\kv730r-test'
folder="$WINEPREFIX/drive_c/kv730r-test"
rm -rf "$folder"
bare "$setup" /S "/D=$target" || fail "the installer failed"
for file in kv730r.exe kv730r-cli.exe kv730r-sim.exe kv730r-chart.dll Qt6Core.dll Qt6Widgets.dll \
  platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll \
  libstdc++-6.dll libwinpthread-1.dll README.txt Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "$file was not installed: $(cd "$folder" && find . | sort)"
done
find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'KV730-R.lnk' | grep -q . ||
  fail "no Start-menu entry KV730-R"
installed=$(cd "$folder" && find . -type f ! -name Uninstall.exe | sort)

# The zip holds what the installer installs.
mkdir "$work/zip" && (cd "$work/zip" && cmake -E tar xf "$zip")
zipped=$(cd "$work/zip"/kv730r-$version-win64 && find . -type f | sort)
[ "$zipped" = "$installed" ] || fail "the zip differs: $(diff <(echo "$zipped") <(echo "$installed"))"

out=$(bare "$target\\kv730r-cli.exe" --version | tr -d '\r')
[ "$out" = "kv730r-cli $version" ] || fail "kv730r-cli.exe --version said \"$out\""
bare "$target\\kv730r-sim.exe" --help | grep -q "TCP only" || fail "kv730r-sim.exe --help"

# The window from the installed folder, on the display: it shows itself and ends when closed.
# The test program needs the build's DLLs; the program it starts gets none of them.
KV_PROGRAM="$target\\kv730r.exe" timeout 120 "$wine_run" "$build/bin/test_windows_window.exe" \
  --gtest_filter='ProgramOnWindows.*' > "$work/window.log" 2>&1 ||
  fail "the installed window: $(tail -30 "$work/window.log")"

# The uninstaller copies itself away and goes on after the command returns: bounded wait.
bare "$folder/Uninstall.exe" /S || fail "the uninstaller failed"
for _ in $(seq 120); do
  [ -e "$folder" ] || break
  sleep 0.5
done
left=$(cd "$folder" 2>/dev/null && find . | sort || true)
[ -z "$left" ] || fail "the uninstaller left: $left"
find "$WINEPREFIX/drive_c" -path '*Start Menu*' -name 'KV730-R.lnk' | grep -q . &&
  fail "the Start-menu entry is still there"
echo "installed, ran and uninstalled kv730r $version under Wine"
