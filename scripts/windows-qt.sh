#!/usr/bin/env bash
# Qt for Windows, built once on this machine from Debian's own qt6-base sources with Debian's
# MinGW-w64, and kept in a cache folder outside every clone and build tree:
#   ~/.cache/kv730r/qt-<Qt's Debian version>-mingw-<compiler's Debian version>-<recipe>
# (KV_CACHE_DIR moves the cache). A filled cache is used as it is; a second run at the same
# time waits for the first.
#
#   scripts/windows-qt.sh            builds Qt when missing, then prints its folder
#   scripts/windows-qt.sh --prefix   prints the folder only
#
# Only the modules the programs use are built: Core, Gui, Widgets, Network and Test (with
# OpenGL, which the Windows platform plugin does not compile without). Debian's archive serves
# no Qt Serial Port or Qt Charts sources here, so the link layer has its own Windows serial port
# and the trend plot has a drawing of its own where Qt Charts is missing.
set -euo pipefail
# The whole script is read before it runs: a script changed while it builds Qt must not change
# under the running one.
{

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
mingw_version=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)

# Debian's sources leave out src/3rdparty/wintab, and a tablet is no part of this tool. What the
# programs do not use stays out, so that the build takes less time: the TUIO touch input, GIF and
# ICO images, Qt Network's HTTP, local and UDP sockets, TLS and DNS look-ups; the Direct2D
# platform plugin (Gui keeps Direct2D: without it, Qt 6.4's Gui leaves out the DirectWrite font
# database that the Windows platform plugin needs); the graphics view, the widgets and dialogs no
# window of the tool has, undo, Markdown, ODF, animated images and session management. It is
# optimised at -O2, as Debian builds Qt, not at CMake's -O3 for a release.
options=(
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_openssl=OFF -DFEATURE_schannel=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF
  -DFEATURE_tuiotouch=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
  -DFEATURE_http=OFF -DFEATURE_localserver=OFF -DFEATURE_udpsocket=OFF -DFEATURE_ssl=OFF
  -DFEATURE_dnslookup=OFF
  -DFEATURE_direct2d1_1=OFF -DFEATURE_graphicsview=OFF -DFEATURE_graphicseffect=OFF
  -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_dockwidget=OFF
  -DFEATURE_mdiarea=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_keysequenceedit=OFF
  -DFEATURE_fontcombobox=OFF -DFEATURE_splashscreen=OFF -DFEATURE_systemtrayicon=OFF
  -DFEATURE_toolbox=OFF -DFEATURE_commandlinkbutton=OFF -DFEATURE_fontdialog=OFF
  -DFEATURE_colordialog=OFF -DFEATURE_wizard=OFF
  -DFEATURE_errormessage=OFF -DFEATURE_undocommand=OFF -DFEATURE_undostack=OFF
  -DFEATURE_undogroup=OFF -DFEATURE_undoview=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF -DFEATURE_textodfwriter=OFF
  -DFEATURE_movie=OFF -DFEATURE_sessionmanager=OFF
  -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_openglwidgets=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_doubleconversion=OFF
)
# The recipe is part of the folder's name: other options, another Qt.
recipe=$(printf '%s\n' "${options[@]}" | sha1sum | cut -c1-8)
cache=${KV_CACHE_DIR:-$HOME/.cache/kv730r}
prefix="$cache/qt-${qt_version//[^A-Za-z0-9.+-]/_}-mingw-${mingw_version//[^A-Za-z0-9.+-]/_}-$recipe"

if [ "${1:-}" = --prefix ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

here=$(cd "$(dirname "$0")/.." && pwd)
work="$cache/work-$recipe"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
log="$work/build.log"
started=$(date +%s)
say() { echo "windows-qt: $* ($(($(date +%s) - started)) s)" >&2; }
trap 'status=$?; [ $status -eq 0 ] || { tail -40 "$log" >&2; say "failed; the whole log is $log"; }' EXIT

say "fetching Debian's qt6-base $qt_version sources"
(cd "$work" && apt-get source -qq qt6-base) >>"$log" 2>&1
source_dir=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

# Qt's own toolchain file chains to this copy, which lives as long as the Qt it built.
cp "$here/cmake/mingw-w64.cmake" "$prefix/mingw-w64.toolchain.cmake"
say "configuring for x86_64-w64-mingw32 into $prefix"
cmake -G Ninja -S "$source_dir" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64.toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  "${options[@]}" >>"$log" 2>&1

say "building (about a quarter of an hour on two cores)"
# Every hundredth step of Ninja's count, so a long build shows it is alive.
cmake --build "$work/build" -j "$(nproc)" 2>&1 | tee -a "$log" |
  awk -F'[][/]' '/^\[[0-9]+\/[0-9]+\]/ { if ($2 % 100 == 0 || $2 == $3) { print "windows-qt: step " $2 " of " $3; fflush() } }' >&2

say "installing"
cmake --install "$work/build" >>"$log" 2>&1
touch "$prefix/.complete"
rm -rf "$work"
# A Qt of other options or versions is not used any more.
for old in "$cache"/qt-*; do
  [ "$old" = "$prefix" ] || rm -rf "$old"
done
say "done: $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
exit 0
}
