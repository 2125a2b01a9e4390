#!/usr/bin/env bash
# Makes the build's Wine prefix once, before the Windows tests, as a Windows machine is set up:
# its fonts folder holds Tahoma (Wine's, Windows' dialog font), Liberation Sans for Arial (the
# window's font, the same metrics) and DejaVu, which the offscreen platform of the tests reads
# too; and text is drawn with ClearType, as Windows draws it by default (without it, Wine loses
# the "I" of Liberation Sans at 11 pixels).
#   make_prefix.sh WINE_RUN
set -euo pipefail
wine_run=$1
WINEPREFIX=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$wine_run")
timeout 240 "$wine_run" wineboot --init
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for dir in /usr/share/wine/fonts /usr/share/fonts/truetype/liberation /usr/share/fonts/truetype/dejavu; do
  [ -d "$dir" ] && ln -sf "$dir"/*.ttf "$fonts"/
done
for font in LiberationSans-Regular tahoma; do
  [ -e "$fonts/$font.ttf" ] || { echo "no $font in $fonts" >&2; exit 1; }
done
desktop='HKCU\Control Panel\Desktop'
timeout 60 "$wine_run" reg add "$desktop" /v FontSmoothing /t REG_SZ /d 2 /f > /dev/null
timeout 60 "$wine_run" reg add "$desktop" /v FontSmoothingType /t REG_DWORD /d 2 /f > /dev/null
