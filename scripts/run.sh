#!/usr/bin/env bash
# Starts the gateway simulator in the background, then the window; the simulator stops when
# the window closes. Usage: scripts/run.sh [build dir]
set -euo pipefail
build=${1:-build}
sim="$build/src/sim/kv730r-sim"
window="$build/src/app/kv730r"
tty_link=/tmp/kv730r-sim-tty
port=7000

sim_pid=""
sim_log=$(mktemp /tmp/kv730r-sim.XXXXXX.log)
stop_sim() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  rm -f "$sim_log"
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

if [ -x "$sim" ]; then
  "$sim" --port "$port" --pty-link "$tty_link" >"$sim_log" 2>&1 &
  sim_pid=$!
  # Wait (at most 5 s) until it has its TCP port and its pseudo-terminal.
  for _ in $(seq 50); do
    grep -q "ready" "$sim_log" && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
fi

if [ -n "$sim_pid" ] && grep -q "ready" "$sim_log"; then
  echo "Gateway simulator: Serial Port: type $tty_link into \"Serial Port:\" and press Open."
  echo "Gateway simulator: IP Ethernet: Target IP Address 127.0.0.1, Port $port, press Connect."
else
  echo "The gateway simulator did not start; the window opens without it." >&2
  [ -s "$sim_log" ] && sed 's/^/  /' "$sim_log" >&2
fi

"$window"
