#!/usr/bin/env bash
# Starts the window.
set -euo pipefail
build=${1:-build}
exec "$build/src/app/kv730r"
