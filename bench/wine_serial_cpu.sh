#!/usr/bin/env bash
# CPU time of the Windows programs under Wine on the serial port against the same over TCP: the
# Linux simulator on 127.0.0.1 and on a pseudo-terminal that the Wine prefix's COM7 stands for.
#   kv730r-cli.exe poll, once a second for SECONDS, over COM7 and over TCP;
#   kv730r.exe idle for SECONDS: with no link; with COM7 open, before and after one exchange
#   ("Communication Query"); connected over TCP, before and after one exchange.
# Prints "name: value unit" lines. The figure is the CPU time (user + system) of the program's own
# process: Wine runs a Windows program in the process it was started as, so the CLI's is its
# rusage when it ends (bash's `time`) and the window's is read from /proc/PID/stat before and
# after the idle stretch. Wineserver's CPU over the same stretch is printed beside it, apart.
#   bench/wine_serial_cpu.sh [WINDOWS_BUILD [HOST_BUILD [SECONDS [PARTS]]]]
# (defaults build-windows, build, 30 and "cli window": PARTS may name one of the two)
# The window needs a display: without one the script runs itself under xvfb-run. It needs
# xdotool to press the window's buttons. Every run is bounded by `timeout`.
set -euo pipefail
TIMEFORMAT='%U %S'  # what bash's `time` prints: user and system seconds
here=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "${1:-build-windows}" && pwd)
host=$(cd "${2:-build}" && pwd)
seconds=${3:-30}
parts=${4:-cli window}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$win" "$host" "$seconds" "$parts"
fi
export KV_WINE_DISPLAY=1
wine_run=$win/wine-run
cli_exe=$win/bin/kv730r-cli.exe
window_exe=$win/bin/kv730r.exe
host_sim=$host/src/sim/kv730r-sim
host_cli=$host/src/cli/kv730r-cli
for file in "$wine_run" "$cli_exe" "$host_sim" "$host_cli"; do
  [ -e "$file" ] || { echo "missing: $file" >&2; exit 1; }
done
if [[ $parts == *window* ]]; then
  [ -e "$window_exe" ] || { echo "missing: $window_exe" >&2; exit 1; }
  command -v xdotool > /dev/null || { echo "xdotool is needed (apt-get install xdotool)" >&2; exit 1; }
fi

WINEPREFIX=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$wine_run")
export WINEPREFIX
source "$here/tests/windows/sim.sh"
work=$(mktemp -d)
server_pid=""
keeper_pid=""
window_pid=""
# The keeper's end lets the wineserver end the prefix's services and itself, as Wine does after
# its last program.
finish() {
  if [ -n "$window_pid" ]; then kill "$window_pid" 2>/dev/null || true; fi
  if [ -n "$keeper_pid" ]; then kill "$keeper_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then timeout 30 tail --pid="$server_pid" -f /dev/null || true; fi
  stop_sim
  rm -rf "$work"
}
trap finish EXIT

# Clock ticks of user and system time of a process so far.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick_hz=$(getconf CLK_TCK)
seconds_of() { awk -v t="$1" -v hz="$tick_hz" 'BEGIN { printf "%.2f", t / hz }'; }

# One wineserver for the prefix, started here so that its own time can be read apart, and held
# for the whole run by a Windows program that waits for input that never comes (cmd's pause on a
# FIFO). One left by an earlier run is waited for first. The Wine programs' output goes to files
# or /dev/null: the prefix's services inherit it and would hold a pipe open.
wineserver=$(dirname "$(readlink -f "$(sed -n 's/^exec "\(.*\)" "\$@"$/\1/p' "$wine_run")")")/wineserver
timeout 60 "$wineserver" -w || true
"$wineserver" -f > /dev/null 2>&1 &
server_pid=$!
mkfifo "$work/hold"
"$wine_run" cmd /c pause <> "$work/hold" > /dev/null 2>&1 &
keeper_pid=$!

start_sim "$host_sim" 7
tcp=(--tcp "127.0.0.1:$SIM_PORT")
# The gateway in MODBUS mode, so that each poll is answered.
timeout 60 "$host_cli" read "${tcp[@]}" -o "$work/gateway.json" > /dev/null 2>&1
sed -e 's/"workingMode": "[^"]*"/"workingMode": "MODBUS_RTU Mode"/' "$work/gateway.json" \
  > "$work/modbus.json"
timeout 60 "$host_cli" apply "$work/modbus.json" "${tcp[@]}" > /dev/null 2>&1
# The prefix's services up before anything is measured.
timeout 120 "$wine_run" "$cli_exe" --version > /dev/null 2>&1

echo "# machine: $(nproc) cores, load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "# $seconds s each; CPU time of the program's own process (user + system)"

# kv730r-cli.exe poll for the given seconds, once a second; prints its CPU and wineserver's.
measure_cli() {
  local name=$1; shift
  local server_before polls
  server_before=$(ticks "$server_pid")
  { time timeout $((seconds + 60)) "$wine_run" "$cli_exe" poll "$@" --channels 1,3 \
      --interval 1000 --duration "$seconds" > "$work/$name.out" 2> "$work/$name.err"; } \
    2> "$work/$name.time" || { echo "$name failed: $(cat "$work/$name.err")" >&2; return 1; }
  polls=$(($(tr -d '\r' < "$work/$name.out" | wc -l) - 1))
  echo "cli_poll_${name}_cpu: $(awk '{ printf "%.2f", $1 + $2 }' "$work/$name.time") s ($polls polls)"
  echo "cli_poll_${name}_wineserver_cpu: $(seconds_of $(($(ticks "$server_pid") - server_before))) s"
}

if [[ $parts == *cli* ]]; then
  measure_cli serial --serial "$SIM_COM"
  measure_cli tcp "${tcp[@]}"
  # The Linux program on the same pseudo-terminal, for scale.
  { time timeout $((seconds + 60)) "$host_cli" poll --serial "$sim_com_link" --channels 1,3 \
      --interval 1000 --duration "$seconds" > /dev/null 2>&1; } 2> "$work/linux.time"
  echo "linux_cli_poll_serial_cpu: $(awk '{ printf "%.2f", $1 + $2 }' "$work/linux.time") s"
fi
[[ $parts == *window* ]] || exit 0

# The window, shown on the display; $window set to its X window.
start_window() {
  KV_WINE_DISPLAY=1 "$wine_run" "$window_exe" > "$work/window.out" 2>&1 &
  window_pid=$!
  # Bounded: shown within seconds, a minute allowed. Wine may map a window more than once while
  # it starts, so the one that is there after the start-up's painting is taken.
  window=""
  for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name '^KV730-R$' 2> /dev/null | tail -1 || true)
    [ -n "$window" ] && break
    sleep 0.5
  done
  [ -n "$window" ] || { echo "the window did not show" >&2; return 1; }
  sleep 3
  window=$(xdotool search --onlyvisible --name '^KV730-R$' 2> /dev/null | tail -1)
  # Wine runs the program in the process it was started as; counting another would be wrong.
  tr '\0' ' ' < "/proc/$window_pid/cmdline" | grep -q 'kv730r.exe' ||
    { echo "process $window_pid is not kv730r.exe" >&2; return 1; }
}
stop_window() {
  kill "$window_pid" 2>/dev/null || true
  timeout 30 tail --pid="$window_pid" -f /dev/null || true
  window_pid=""
}
# Clicks at x,y of the window's client area.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }

# The window's CPU and wineserver's over an idle stretch.
measure_window() {
  local name=$1 before server_before
  before=$(ticks "$window_pid")
  server_before=$(ticks "$server_pid")
  sleep "$seconds"
  echo "window_${name}_idle_cpu: $(seconds_of $(($(ticks "$window_pid") - before))) s"
  echo "window_${name}_idle_wineserver_cpu: $(seconds_of $(($(ticks "$server_pid") - server_before))) s"
}

# Where the window's controls are (x,y in its client area, on Windows' style at 96 dpi), as the
# "System Parameter" page lays them out.
port_box=(135 161)       # "Serial Port:", COM4 at first
open_button=(475 161)
mode_box=(197 104)       # "Communication Mode:"
address_box=(171 219)
port_number_box=(315 219)
connect_button=(486 219)
query_button=(829 208)   # "Communication Query": one exchange
# The pseudo-terminal or the TCP connection held by this run's Wine processes, once the window
# has opened it.
holds_pty() { ls -l "/proc/$window_pid/fd" "/proc/$server_pid/fd" 2>/dev/null | grep -q "$pty$"; }
holds_tcp() { ss -tn state established "( dport = :$SIM_PORT )" | grep -q 127.0.0.1; }
pty=$(readlink -f "$sim_com_link")

start_window
measure_window nolink
stop_window

start_window
click "${port_box[@]}"
xdotool key Down Down Down Return  # COM4 to COM7
sleep 0.5
click "${open_button[@]}"
timeout 10 bash -c "until $(declare -f holds_pty); pty=$pty window_pid=$window_pid \
  server_pid=$server_pid holds_pty; do sleep 0.2; done" || { echo "COM7 did not open" >&2; exit 1; }
measure_window serial_open
click "${query_button[@]}"
sleep 3
measure_window serial_after_query
stop_window

start_window
click "${mode_box[@]}"
xdotool key Down Return  # "IP Ethernet"
sleep 0.5
click "${address_box[@]}"
xdotool key ctrl+a type 127.0.0.1
click "${port_number_box[@]}"
xdotool key ctrl+a type "$SIM_PORT"
click "${connect_button[@]}"
timeout 10 bash -c "until $(declare -f holds_tcp); SIM_PORT=$SIM_PORT holds_tcp; do sleep 0.2; done" ||
  { echo "the window did not connect" >&2; exit 1; }
measure_window tcp_connected
click "${query_button[@]}"
sleep 3
measure_window tcp_after_query
stop_window
