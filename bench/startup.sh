#!/usr/bin/env bash
# Start-up figures: starts the local server with its sample data on a free loopback port, then starts
# the app N times until the first card of the hot page is drawn (velmor --first-card), and as many
# times a process that only starts and exits (velmor --help). Prints min and median of each, in ms,
# and how many shared libraries each loads.
#
#   bench/startup.sh [N]      N runs of each (default 20); VELMOR_BUILD_DIR picks the build (build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

N=${1:-20}
BUILD=${VELMOR_BUILD_DIR:-build/release}
DATA=${VELMOR_DEVSERVER_DATA:-build/devserver-data}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMOR_BUILD_TESTS=OFF -DVELMOR_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$BUILD" -j "${JOBS:-3}" --target velmor velmor-devserver >/dev/null
APP="$BUILD/src/velmor"

WORK=$(mktemp -d)
mkdir -p "$DATA"
: >"$WORK/devserver.log"
"$BUILD/devserver/velmor-devserver" --data "$DATA" --port 0 --analytics-port 0 >"$WORK/devserver.log" 2>&1 &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; wait "$SERVER" 2>/dev/null || true; rm -rf "$WORK"' EXIT

# The first start makes the sample media, which takes a while.
API_PORT="" ANALYTICS_PORT=""
for _ in $(seq 1 1200); do
  API_PORT=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$WORK/devserver.log")
  ANALYTICS_PORT=$(sed -n 's|.*analytics also on port \([0-9]*\).*|\1|p' "$WORK/devserver.log")
  [ -n "$API_PORT" ] && [ -n "$ANALYTICS_PORT" ] && break
  kill -0 "$SERVER" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$API_PORT" ] || [ -z "$ANALYTICS_PORT" ]; then
  echo "startup: the local server did not start:" >&2
  cat "$WORK/devserver.log" >&2
  exit 1
fi

export VELMOR_HOME="$WORK/home"
export VELMOR_API="http://127.0.0.1:$API_PORT"
export VELMOR_SHARE_HOST="http://127.0.0.1:$API_PORT"
export VELMOR_STORE="http://127.0.0.1:$API_PORT/lookup"
export VELMOR_ANALYTICS="http://127.0.0.1:$ANALYTICS_PORT"
export VELMOR_KIT_STORAGE="127.0.0.1:$API_PORT"
unset DISPLAY WAYLAND_DISPLAY

# Microseconds since 1970 from "seconds.micros".
micros() { local s=${1%.*} u=${1#*.}; echo $((s * 1000000 + 10#$u)); }

# One run to the first hot card: ms from the start of the process to the card drawn.
first_card() {
  local start out drawn
  start=$EPOCHREALTIME
  out=$("$APP" --first-card) || { echo "startup: velmor --first-card failed" >&2; return 1; }
  drawn=$(sed -n 's/^first hot card drawn at \([0-9.]*\)$/\1/p' <<<"$out")
  [ -n "$drawn" ] || { echo "startup: no time in: $out" >&2; return 1; }
  echo $(($(micros "$drawn") - $(micros "$start")))
}

# One process that only starts and exits.
only_start() {
  local start end
  start=$EPOCHREALTIME
  "$APP" --help >/dev/null
  end=$EPOCHREALTIME
  echo $(($(micros "$end") - $(micros "$start")))
}

# "min median" in ms of the microsecond figures on stdin.
summary() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "min %7.1f ms   median %7.1f ms   (%d runs)\n", v[1] / 1000, m / 1000, NR }'
}

libraries() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -c 'calling init:' || true; }

# Warm-up: the files in the page cache, the app's folders made.
first_card >/dev/null
only_start >/dev/null

cards=() starts=()
for _ in $(seq 1 "$N"); do
  cards+=("$(first_card)")
  starts+=("$(only_start)")
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'start to the first hot card drawn:  %s' "$(printf '%s\n' "${cards[@]}" | summary)"
echo "   $(libraries "$APP" --first-card) shared libraries"
printf 'a process that only starts:         %s' "$(printf '%s\n' "${starts[@]}" | summary)"
echo "   $(libraries "$APP" --help) shared libraries"
