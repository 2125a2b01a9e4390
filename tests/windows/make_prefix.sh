#!/usr/bin/env bash
# Makes the build's Wine prefix once, before the Windows tests, as a Windows machine is set up:
# its fonts folder holds Tahoma (Wine's, Windows' dialog font), Liberation Sans for Arial (the
# window's font, the same metrics) and DejaVu, which the offscreen platform of the tests reads
# too; and text is drawn with ClearType, as Windows draws it by default (without it, Wine loses
# the "I" of Liberation Sans at 11 pixels).
#
# Then it starts KEEPER (wine_keeper.cpp), which keeps the prefix's server and its service
# processes running until `--end`, after the last test. The program that starts them hands them
# its standard output and error, and they keep those open as long as they run: started by a
# test, they held its output pipe, and CTest waited on that test (a passed run of 0.04 s took
# 245 s) until every other Wine program had ended. Here everything Wine starts writes to a log.
#   make_prefix.sh WINE_RUN KEEPER
#   make_prefix.sh --end WINE_RUN
set -euo pipefail
prefix_of() { sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$1"; }
if [ "$1" = --end ]; then
  pid_file="$(prefix_of "$2")/keeper.pid"
  [ -f "$pid_file" ] && kill "$(cat "$pid_file")" 2> /dev/null || true
  rm -f "$pid_file"
  exit 0
fi
wine_run=$1 keeper=$2
WINEPREFIX=$(prefix_of "$wine_run")
log=$(dirname "$WINEPREFIX")/wine-prefix.log
: > "$log"
trap 'status=$?; [ $status -eq 0 ] || tail -20 "$log" >&2' EXIT
# A keeper of an earlier run that was cut short goes first.
"$0" --end "$wine_run"
timeout 240 "$wine_run" wineboot --init < /dev/null >> "$log" 2>&1
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for dir in /usr/share/wine/fonts /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/dejavu; do
  [ -d "$dir" ] && ln -sf "$dir"/*.ttf "$fonts"/
done
for font in LiberationSans-Regular tahoma; do
  [ -e "$fonts/$font.ttf" ] || { echo "no $font in $fonts" >&2; exit 1; }
done
desktop='HKCU\Control Panel\Desktop'
timeout 60 "$wine_run" reg add "$desktop" /v FontSmoothing /t REG_SZ /d 2 /f < /dev/null >> "$log" 2>&1
timeout 60 "$wine_run" reg add "$desktop" /v FontSmoothingType /t REG_DWORD /d 2 /f < /dev/null >> "$log" 2>&1
# At most an hour and a half, should `--end` never come.
setsid "$wine_run" "$keeper" 5400 < /dev/null >> "$log" 2>&1 &
echo $! > "$WINEPREFIX/keeper.pid"
# By the time a program has run beside it, the server and the services are up.
timeout 60 "$wine_run" cmd /c exit < /dev/null >> "$log" 2>&1
