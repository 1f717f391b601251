#!/usr/bin/env bash
# Runs every benchmark program of the build, one after the other.
set -euo pipefail
build=${1:-build}
found=0
for b in "$build"/bench/m4bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
[ $found -eq 1 ] || echo "no benchmark programs were built"

# With valgrind, `CALLGRIND=1 scripts/bench.sh [build]` also counts the
# instructions of the stage benchmark's 600 frames (set-up included; each frame
# is played once and drawn once more), a figure that does not move with the
# machine's load.
if [ "${CALLGRIND:-0}" = 1 ] && command -v valgrind >/dev/null && [ -x "$build/bench/m4bench_stage_frame" ]; then
  out=$(mktemp)
  valgrind --tool=callgrind --callgrind-out-file="$out" "$build/bench/m4bench_stage_frame" >/dev/null 2>"$out.log"
  echo "== m4bench_stage_frame under callgrind: $(grep -o 'refs: *[0-9,]*' "$out.log" | tr -s ' ') instructions"
  rm -f "$out" "$out.log"
fi
