#!/usr/bin/env bash
# Builds the data-file fuzz targets with clang in their own build folder and
# runs each one briefly over a generated seed corpus.
#   scripts/fuzz-smoke.sh [SECONDS_PER_TARGET]   (default 5; FUZZ_BUILD picks the folder)
# A longer run by hand, after it:
#   build-fuzz/tests/fuzz/m4fuzz_System -max_total_time=600 build-fuzz/fuzz-corpus/System
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
build=${FUZZ_BUILD:-build-fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

# Several sources to a unit and line tables only, as the sanitizer builds: the
# targets' speed matters, the build's debug information does not.
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DM4_FUZZ=ON -DM4_BENCH=OFF -DCMAKE_UNITY_BUILD=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$jobs" --target m4fuzz_all

fuzz="$build/tests/fuzz"
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$fuzz/m4fuzz_seeds" "$seeds"

failed=0
for target in "$fuzz"/m4fuzz_*; do
  name=$(basename "$target")
  [ "$name" = m4fuzz_seeds ] && continue
  kind=${name#m4fuzz_}
  corpus="$build/fuzz-corpus/$kind"
  mkdir -p "$corpus" "$seeds/$kind"
  # A failing input is kept in the build folder as fuzz-<Kind>-crash-<hash>.
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$build/fuzz-$kind-" \
      "$corpus" "$seeds/$kind" >"$build/fuzz-$kind.log" 2>&1; then
    echo "fuzz $kind: ok"
  else
    echo "fuzz $kind: FAILED (see $build/fuzz-$kind.log)"
    tail -30 "$build/fuzz-$kind.log"
    failed=1
  fi
done
exit $failed
