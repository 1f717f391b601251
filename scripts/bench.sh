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

# The same for the whole player on the sample's first stage: the instructions of
# 300 further frames, from runs of 1 and 301 frames, divided by 300.
if [ "${CALLGRIND:-0}" = 1 ] && command -v valgrind >/dev/null && [ -x "$build/morvane4" ]; then
  count() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/morvane4" --headless \
      --test-play 'data\stg4\c01-1.stg4_000' --frames "$1" --seed 1 "$build/sample" >/dev/null 2>"$out"
    grep -o 'refs: *[0-9,]*' "$out" | tr -d ', refs:'
    rm -f "$out"
  }
  one=$(count 1)
  many=$(count 301)
  echo "== morvane4 sample stage under callgrind: $(( (many - one) / 300 )) instructions per frame, $one to the end of frame 1"
fi
