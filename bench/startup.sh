#!/usr/bin/env bash
# Start-up figures: starts the local server with its sample data on a free loopback port, then starts
# the app N times until the first card of the hot page is drawn (velmor --first-card), and as many
# times a process that only starts and exits (velmor --help). Prints min and median of each, in ms,
# how many shared libraries each loads, and the median time of each step on the way (the app prints
# its steps with VELMOR_TRACE_STEPS set).
#
# Then the window, on a virtual display (Xvfb) when one can be started: N starts of the app's window,
# each until it shows the first hot card, then asked to quit with SIGTERM. Prints the time from the
# start of the process to the first content, and from SIGTERM to the end of the process.
#
#   bench/startup.sh [N]      N runs of each (default 20); VELMOR_BUILD_DIR picks the build (build/release);
#                             VELMOR_STARTUP_WINDOW=0 skips the window
set -euo pipefail
cd "$(dirname "$0")/.."

N=${1:-20}
BUILD=${VELMOR_BUILD_DIR:-build/release}
DATA=${VELMOR_DEVSERVER_DATA:-build/devserver-data}
scripts/release-build "$BUILD" -DVELMOR_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "${JOBS:-3}" --target velmor velmor-devserver velmor_window_module >/dev/null
APP="$BUILD/src/velmor"

WORK=$(mktemp -d)
mkdir -p "$DATA"
: >"$WORK/devserver.log"
"$BUILD/devserver/velmor-devserver" --data "$DATA" --port 0 --analytics-port 0 >"$WORK/devserver.log" 2>&1 &
SERVER=$!
XVFB=""
cleanup() {
  [ -n "$XVFB" ] && { kill "$XVFB" 2>/dev/null || true; wait "$XVFB" 2>/dev/null || true; }
  kill "$SERVER" 2>/dev/null || true
  wait "$SERVER" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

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

STEPS="$WORK/steps"
: >"$STEPS"

# Appends "name ms" for each "step NAME at T" line of $2, counted from the start time $1 (micros).
record_steps() {
  local start=$1
  sed -n 's/^step \([a-z-]*\) at \([0-9.]*\)$/\1 \2/p' <<<"$2" | while read -r name at; do
    echo "$3$name $(($(micros "$at") - start))"
  done >>"$STEPS"
}

# One run to the first hot card: ms from the start of the process to the card drawn.
first_card() {
  local start out drawn
  start=$EPOCHREALTIME
  out=$(VELMOR_TRACE_STEPS=1 "$APP" --first-card) || { echo "startup: velmor --first-card failed" >&2; return 1; }
  drawn=$(sed -n 's/^first hot card drawn at \([0-9.]*\)$/\1/p' <<<"$out")
  [ -n "$drawn" ] || { echo "startup: no time in: $out" >&2; return 1; }
  [ "${2:-}" = record ] && record_steps "$(micros "$start")" "$out" "headless "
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

# The median ms of each recorded step whose name starts with $1, in the order of their medians.
step_medians() {
  awk -v kind="$1" '$1 == kind { n[$2]++; v[$2, n[$2]] = $3 } END {
    for (s in n) {
      k = n[s]
      for (i = 1; i <= k; i++) a[i] = v[s, i]
      for (i = 2; i <= k; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      m = k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
      printf "%10.1f ms  %s\n", m / 1000, s
    }
  }' "$STEPS" | sort -n
}

libraries() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -c 'calling init:' || true; }

# Warm-up: the files in the page cache, the app's folders made.
first_card >/dev/null
only_start >/dev/null

cards=() starts=()
for _ in $(seq 1 "$N"); do
  cards+=("$(first_card "" record)")
  starts+=("$(only_start)")
done

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'start to the first hot card drawn:  %s' "$(printf '%s\n' "${cards[@]}" | summary)"
echo "   $(libraries "$APP" --first-card) shared libraries"
printf 'a process that only starts:         %s' "$(printf '%s\n' "${starts[@]}" | summary)"
echo "   $(libraries "$APP" --help) shared libraries"
echo "steps to the first hot card (median from the start of the process):"
step_medians headless

# ---- The window ----
[ "${VELMOR_STARTUP_WINDOW:-1}" = 0 ] && exit 0
if ! command -v Xvfb >/dev/null; then
  echo "window: skipped (no Xvfb)"
  exit 0
fi
# A display of its own, numbered by the server.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 1 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.05
done
if [ ! -s "$WORK/display" ]; then
  echo "window: skipped (Xvfb did not start)"
  exit 0
fi
DISPLAY_NUMBER=":$(head -n1 "$WORK/display")"

# One window: ms from the start of the process to the first frame that shows a hot card, then ms from
# SIGTERM to the end of the process. Prints "content quit".
window_run() {
  local start out="$WORK/window.out" pid content="" term end
  : >"$out"
  start=$EPOCHREALTIME
  DISPLAY=$DISPLAY_NUMBER VELMOR_TRACE_STEPS=1 "$APP" >"$out" 2>"$WORK/window.err" &
  pid=$!
  for _ in $(seq 1 2000); do
    content=$(sed -n 's/^step first-content at \([0-9.]*\)$/\1/p' "$out")
    [ -n "$content" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.005
  done
  if [ -z "$content" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "startup: the window showed no hot card:" >&2
    cat "$out" "$WORK/window.err" >&2
    return 1
  fi
  term=$EPOCHREALTIME
  kill -TERM "$pid"
  wait "$pid" || true
  end=$EPOCHREALTIME
  record_steps "$(micros "$start")" "$(sed '/^step quit /,$d' "$out")" "window "
  record_steps "$(micros "$term")" "$(sed -n '/^step quit /,$p' "$out")" "quit "
  echo "$(($(micros "$content") - $(micros "$start"))) $(($(micros "$end") - $(micros "$term")))"
}

window_run >/dev/null
contents=() quits=()
for _ in $(seq 1 "$N"); do
  read -r c q < <(window_run)
  contents+=("$c")
  quits+=("$q")
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf 'window: start to the first hot card: %s' "$(printf '%s\n' "${contents[@]}" | summary)"
echo
printf 'window: SIGTERM to the process ended: %s' "$(printf '%s\n' "${quits[@]}" | summary)"
echo
echo "window steps (median from the start of the process):"
step_medians window
echo "quit steps (median from SIGTERM):"
step_medians quit
