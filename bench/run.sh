#!/usr/bin/env bash
# Runs every benchmark and prints its figures, one "name: value unit" a line, with the machine
# they were measured on. Usage: bench/run.sh [build dir]
# BENCH_CYCLES (default 100), BENCH_BASELINE_CYCLES (20), BENCH_STARTUP_RUNS (20) and
# BENCH_MONITOR_POLLS (200) shorten or lengthen a run; BENCH_MONITOR_MINUTES=60 adds the monitor's
# memory over an hour of polling (left out by default). Everything talks to 127.0.0.1 and the
# simulator's pseudo-terminal only.
set -euo pipefail
build=${1:-build}
bench="$build/bench"
export QT_QPA_PLATFORM=offscreen

echo "# machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
  "$(awk '/MemTotal/ {printf "%.1f GiB RAM", $2 / 1048576}' /proc/meminfo)"
echo "# load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "## codec throughput (2048-byte replies)"
"$bench/bench_codec" --benchmark_min_time=0.2

echo "## start-up: kv730r against a bare Qt window"
"$bench/bench_startup" "$bench/kvbench_shown.so" "$bench/bench_bare_window" \
  "$bench/bench_text_window" "$build/src/app/kv730r" \
  "${BENCH_STARTUP_RUNS:-20}"

echo "## responsiveness and reply to fields, against the simulator"
"$bench/bench_cycles" --sim "$build/src/sim/kv730r-sim" --cycles "${BENCH_CYCLES:-100}" \
  --baseline-cycles "${BENCH_BASELINE_CYCLES:-20}"

echo "## the monitor page: poll cycle against the wire, responsiveness while it polls"
"$bench/bench_monitor" --sim "$build/src/sim/kv730r-sim" --polls "${BENCH_MONITOR_POLLS:-200}"
echo "## the instruments page: the window's longest stall while its jobs show their progress"
"$bench/bench_instruments" --sim "$build/src/sim/kv730r-sim"
if [ "${BENCH_MONITOR_MINUTES:-0}" -gt 0 ]; then
  echo "## the monitor page: memory over ${BENCH_MONITOR_MINUTES} minutes of polling at 10 Hz"
  "$bench/bench_monitor" --sim "$build/src/sim/kv730r-sim" --minutes "$BENCH_MONITOR_MINUTES"
fi
