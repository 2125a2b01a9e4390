#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (build-fuzz-clang) and runs them one after the
# other, each on its seed corpus, then prints executions and time per harness.
#
#   scripts/fuzz.sh [seconds-per-harness] [harness...]     default: 60 s, every fuzz/*_fuzz.cpp
#   KV_FUZZ_MERGE=1 scripts/fuzz.sh ...                     also merge what was found into fuzz/corpus
#
# New inputs go to build-fuzz-clang/corpus/<harness>; the seeds in fuzz/corpus are only read.
# With KV_FUZZ_MERGE=1 the inputs that add coverage are added to fuzz/corpus/<harness>
# (libFuzzer's -merge=1: the seeds stay, only what adds coverage is added).
# A crash, a broken invariant, a leak or a time-out is saved as fuzz/findings/<harness>-*
# and makes the script exit with 1 once every harness has run; so does a harness that does
# not build (the others still run).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz-clang"
seconds=${1:-60}
[ $# -gt 0 ] && shift
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [seconds-per-harness] [harness...]" >&2
  exit 2
fi

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    harnesses+=("$(basename "$source" _fuzz.cpp)")
  done
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_FUZZ=ON -DKV_BUILD_TESTS=OFF -DKV_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log" >&2; exit 2; }
mkdir -p "$root/fuzz/findings"
declare -a summary
found=0
for name in "${harnesses[@]}"; do
  # Only the fuzzers, one at a time: a harness that does not build is reported, the others run.
  if ! cmake --build "$build" -j2 --target "${name}_fuzzer" >"$build/$name.build.log" 2>&1; then
    found=1
    grep -E "error" "$build/$name.build.log" | head -n 10 >&2 || true
    summary+=("$(printf '%-16s %12s runs %6s s %8s/s   BUILD FAILED (log %s)' "$name" - - - "$build/$name.build.log")")
    continue
  fi
  work="$build/corpus/$name"
  log="$build/$name.log"
  mkdir -p "$work"
  echo "== $name: ${seconds} s"
  start=$(date +%s)
  status=0
  # One process, one worker: the machine is shared.
  "$build/fuzz/${name}_fuzzer" "$work" "$root/fuzz/corpus/$name" \
    -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 \
    -workers=1 -print_final_stats=1 -artifact_prefix="$root/fuzz/findings/$name-" \
    >"$log" 2>&1 || status=$?
  elapsed=$(( $(date +%s) - start ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  if [ "$status" -ne 0 ]; then
    found=1
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.* broke [0-9]+ rule|  [^ ]|artifact_prefix)" "$log" | head -n 40 >&2 || true
    summary+=("$(printf '%-16s %12s runs %6s s %8s/s   FINDING (exit %d, log %s)' "$name" "${runs:-?}" "$elapsed" "${rate:-?}" "$status" "$log")")
  else
    summary+=("$(printf '%-16s %12s runs %6s s %8s/s   ok' "$name" "${runs:-?}" "$elapsed" "${rate:-?}")")
  fi
  if [ "${KV_FUZZ_MERGE:-0}" = 1 ] && [ "$status" -eq 0 ]; then
    "$build/fuzz/${name}_fuzzer" -merge=1 -max_len=4096 "$root/fuzz/corpus/$name" "$work" >"$build/$name.merge.log" 2>&1
  fi
done

echo "== executions and time per harness"
printf '%s\n' "${summary[@]}"
exit "$found"
