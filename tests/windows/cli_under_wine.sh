#!/usr/bin/env bash
# kv730r-cli.exe under Wine against the Linux simulator, over TCP (tcp) or over COM5 (com), beside
# the Linux kv730r-cli: what the Windows program reads is the file the Linux one reads, field by
# field; what it applies, the Linux one finds in the gateway; it polls; it fails as it should.
#   cli_under_wine.sh tcp|com WINE_RUN CLI_EXE HOST_SIM HOST_CLI WORK_DIR
set -euo pipefail
mode=$1 wine_run=$2 cli_exe=$3 host_sim=$4 host_cli=$5 work=$6
WINEPREFIX=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$wine_run")
source "$(dirname "$0")/sim.sh"
rm -rf "$work" && mkdir -p "$work" && cd "$work"

fail() { echo "FAILED: $*" >&2; exit 1; }
# Runs a command bounded in time; its exit code is kept in $status, its output in files.
run() {
  local name=$1; shift
  set +e
  timeout 120 "$@" > "$name.out" 2> "$name.err"
  status=$?
  set -e
}
expect() {  # expect STATUS NAME: the last run's exit code, with its output on failure
  [ "$status" -eq "$1" ] || fail "$2 exited $status, not $1: $(cat "$2.out" "$2.err")"
}

if [ "$mode" = com ]; then
  start_sim "$host_sim" 5
  windows_link=(--serial "$SIM_COM")
  linux_link=(--serial "$sim_com_link")
else
  start_sim "$host_sim"
  windows_link=(--tcp "127.0.0.1:$SIM_PORT")
  linux_link=("${windows_link[@]}")
fi

# Read: the same file as the Linux program's, and equal to the gateway field by field.
run read_windows "$wine_run" "$cli_exe" read "${windows_link[@]}" -o windows.json
expect 0 read_windows
run read_linux "$host_cli" read "${linux_link[@]}" -o linux.json
expect 0 read_linux
# The two files differ in when and over what the reading was taken, nothing else.
diff <(grep -vE '"(readAt|link)"' windows.json) <(grep -vE '"(readAt|link)"' linux.json) \
  > files.diff || fail "the files differ: $(cat files.diff)"
run diff_read "$host_cli" diff windows.json "${linux_link[@]}"
expect 0 diff_read
grep -q "V1.0-SIM" read_windows.out || fail "the version is not named: $(cat read_windows.out)"

# Apply and verify: the Windows program writes a changed file, the Linux one finds it there. The
# gateway then answers MODBUS, for the poll below.
sed -e 's/"pollingInterval": [0-9]*/"pollingInterval": 20/' \
  -e 's/"workingMode": "Transparent Mode"/"workingMode": "MODBUS_RTU Mode"/' \
  -e '0,/"bufferClearTime": [0-9]*/s//"bufferClearTime": 30/' windows.json > changed.json
! cmp -s changed.json windows.json || fail "the file to apply changes nothing"
run diff_before "$host_cli" diff changed.json "${linux_link[@]}"
expect 1 diff_before
run apply_windows "$wine_run" "$cli_exe" apply changed.json "${windows_link[@]}"
expect 0 apply_windows
grep -q "^verified" apply_windows.out || fail "no verification: $(cat apply_windows.out)"
run diff_after "$host_cli" diff changed.json "${linux_link[@]}"
expect 0 diff_after

# Poll: three polls of two channels as CSV, with the Linux program's columns.
run poll_windows "$wine_run" "$cli_exe" poll "${windows_link[@]}" --channels 1,3 --interval 200 \
  --count 3
expect 0 poll_windows
run poll_linux "$host_cli" poll "${linux_link[@]}" --channels 1,3 --interval 200 --count 1
expect 0 poll_linux
# Both print the CSV file's lines, which end in CR LF.
cmp -s <(head -1 poll_windows.out) <(head -1 poll_linux.out) ||
  fail "the columns differ: $(head -1 poll_windows.out) / $(head -1 poll_linux.out)"
tr -d '\r' < poll_windows.out > poll_windows.csv
[ "$(wc -l < poll_windows.csv)" -eq 4 ] || fail "not three polls: $(cat poll_windows.csv)"
# Every poll has the eleven values of two channels and no reason in its status cell.
tail -3 poll_windows.csv | awk -F, '{ for (i = 2; i <= 11; i++) if ($i !~ /^-?[0-9.]+(e[-+]?[0-9]+)?$/) bad = 1;
  if ($12 != "") bad = 1 } END { exit bad }' || fail "a poll lacks a value: $(cat poll_windows.csv)"

# A port that is not there, or a simulator that is gone: the exit codes say which.
run missing "$wine_run" "$cli_exe" read --serial COM9 -o missing.json
expect 3 missing
grep -q "cannot open serial port COM9" missing.err || fail "$(cat missing.err)"
stop_sim
run gone "$wine_run" "$cli_exe" read "${windows_link[@]}" -o gone.json
[ "$status" -eq 3 ] || [ "$status" -eq 4 ] || fail "with the simulator gone it exited $status"
echo "kv730r-cli.exe over $mode: read, apply and verify, poll and the failures as on Linux"
