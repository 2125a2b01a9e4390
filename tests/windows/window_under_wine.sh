#!/usr/bin/env bash
# The window's Windows test program under Wine on the display (make test-windows runs the tests
# on Xvfb), beside the Linux simulator on a free TCP port and on COM5; what the window showed is
# kept in $KV_SHOTS_DIR when that is set.
#   window_under_wine.sh WINE_RUN TEST_EXE HOST_SIM
set -euo pipefail
wine_run=$1 test_exe=$2 host_sim=$3
if [ "${KV_WINE_DISPLAY:-0}" != 1 ] || [ -z "${DISPLAY:-}" ]; then
  echo "the window needs a display: KV_WINE_DISPLAY=1 xvfb-run -a ctest (make test-windows)" >&2
  exit 1
fi
WINEPREFIX=$(sed -n 's/^export WINEPREFIX="\(.*\)"$/\1/p' "$wine_run")
source "$(dirname "$0")/sim.sh"
start_sim "$host_sim" 5
KV_SIM_PORT=$SIM_PORT KV_SIM_COM=$SIM_COM timeout 300 "$wine_run" "$test_exe"
