#!/usr/bin/env bash
# The Google Benchmark programs: builds them in a release build (under the sanitizers their figures
# mean nothing) and runs them one after the other, or only those named. Extra Google Benchmark flags
# go in VELMOR_BENCH_ARGS (for example --benchmark_min_time=0.05 for a short run).
#
#   bench/run.sh [name ...]   e.g. bench/run.sh emoji_keyboard_bench; VELMOR_BUILD_DIR picks the build
#                             (build/release), JOBS the build's job limit (3)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${VELMOR_BUILD_DIR:-build/release}
scripts/release-build "$BUILD" -DVELMOR_BUILD_BENCH=ON >/dev/null
if [ $# -eq 0 ]; then
  for src in bench/*_bench.cpp; do set -- "$@" "$(basename "$src" .cpp)"; done
fi
cmake --build "$BUILD" -j "${JOBS:-3}" --target "$@" >/dev/null
for name in "$@"; do
  echo "== $name"
  # shellcheck disable=SC2086  # the flags are meant to split
  "$BUILD/bench/$name" ${VELMOR_BENCH_ARGS:-}
done
