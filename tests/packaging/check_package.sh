#!/usr/bin/env bash
# Checks the Debian package as a technician's machine would meet it: unpacked into a folder of
# its own, its programs start and tell their version, its menu entry and manual pages are valid,
# and nothing lies outside /usr. Usage: check_package.sh PACKAGE.deb VERSION
set -euo pipefail
deb=$1
version=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

[ -f "$deb" ] || fail "no package $deb"
dpkg-deb -x "$deb" "$root"

# Every path the package installs lies under /usr.
outside=$(dpkg-deb -c "$deb" | awk '{print $6}' | grep -v -e '^\./$' -e '^\./usr/' || true)
[ -z "$outside" ] || fail "installs outside /usr: $outside"

bin="$root/usr/bin"
for program in kv730r kv730r-cli kv730r-sim; do
  [ -x "$bin/$program" ] || fail "no program $program"
done
# The trend chart's module where the window looks for it, and Qt Charts among the dependencies.
[ -f "$root/usr/lib/kv730r/kv730r-chart.so" ] || fail "no trend chart module in /usr/lib/kv730r"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6charts6* ]] || fail "Qt Charts is not among the dependencies: $depends"

[ "$("$bin/kv730r-cli" --version)" = "kv730r-cli $version" ] || fail "kv730r-cli --version"
[ "$("$bin/kv730r-sim" --version)" = "kv730r-sim $version" ] || fail "kv730r-sim --version"
help=$("$bin/kv730r-sim" --help) || fail "kv730r-sim --help"
[ "${help%%$'\n'*}" = "Usage: kv730r-sim [options]" ] || fail "kv730r-sim --help: $help"

desktop="$root/usr/share/applications/kv730r.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 32 48 64 128 256; do
  [ -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] || fail "no $size px icon"
done

for page in kv730r kv730r-cli kv730r-sim; do
  file="$root/usr/share/man/man1/$page.1"
  [ -s "$file" ] || fail "no manual page $page(1)"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page(1): $warnings"
  name=$(lexgrog "$file") || fail "manual page $page(1) has no NAME line"
  [[ $name == *"\"$page - "* ]] || fail "manual page $page(1): $name"
done
echo "package check: $deb is sound"
