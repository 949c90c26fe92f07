#!/bin/sh
# Runs memory_bench in fresh processes (resident memory belongs to a process) and prints min and
# median of each counter: resident memory, and the covers shown as placeholders scrolling back.
# Usage: bench/memory_rss.sh [path/to/memory_bench] [runs]
set -eu
bench=${1:-build/release/bench/memory_bench}
runs=${2:-5}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
i=0
while [ "$i" -lt "$runs" ]; do
  "$bench" --benchmark_format=json 2>/dev/null |
    python3 -c 'import json,sys
b = json.load(sys.stdin)["benchmarks"][0]
for k, v in b.items():
    if k.endswith("_MB") or k.startswith("MB_") or k.startswith("placeholders_"):
        print(k, v)' >>"$out"
  i=$((i + 1))
done
python3 - "$out" "$runs" <<'PY'
import statistics, sys
values = {}
for line in open(sys.argv[1]):
    k, v = line.split()
    values.setdefault(k, []).append(float(v))
print(f"{'counter':<22}{'min':>10}{'median':>10}   ({sys.argv[2]} runs)")
for k, v in values.items():
    print(f"{k:<22}{min(v):>10.2f}{statistics.median(v):>10.2f}")
PY
