# Sourced by the Windows tests' scripts: the Linux simulator on a free TCP port of 127.0.0.1 and,
# with a COM number, on a pseudo-terminal that the Wine prefix's COMn stands for
# ($WINEPREFIX/dosdevices/comn). Stopped, and the COM port unmapped, when the script ends.
#   start_sim SIM_PROGRAM [COM_NUMBER]   sets SIM_PORT (and SIM_COM, "COM5")
# The caller sets WINEPREFIX (the build's own prefix) and has `set -euo pipefail`.

sim_pid=""
sim_com_link=""
sim_dir=$(mktemp -d)

stop_sim() {
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
    sim_pid=""
  fi
  [ -z "$sim_com_link" ] || rm -f "$sim_com_link"
  rm -rf "$sim_dir"
}
trap stop_sim EXIT

start_sim() {
  local program=$1 com=${2:-}
  local options=(--port 0 --no-pty)
  if [ -n "$com" ]; then
    sim_com_link="$WINEPREFIX/dosdevices/com$com"
    options=(--port 0 --pty-link "$sim_com_link")
    SIM_COM="COM$com"
  fi
  "$program" "${options[@]}" > "$sim_dir/out" 2> "$sim_dir/err" &
  sim_pid=$!
  # Bounded: the ready line comes within a second; ten are allowed.
  for _ in $(seq 100); do
    grep -q "ready" "$sim_dir/out" 2>/dev/null && break
    sleep 0.1
  done
  SIM_PORT=$(sed -n 's/^kv730r-sim: TCP on 127.0.0.1:\([0-9]*\)$/\1/p' "$sim_dir/out")
  if [ -z "$SIM_PORT" ]; then
    echo "the simulator did not start: $(cat "$sim_dir/out" "$sim_dir/err")" >&2
    return 1
  fi
}
