#!/usr/bin/env bash
# Builds what is missing and runs every benchmark under a virtual X display. Prints one
# line per figure, "name: value unit". Usage: bash bench/run.sh [build-folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build}")

# A display of our own, so figures do not depend on the desktop the script runs from.
if [ -z "${SUMWICK_BENCH_XVFB:-}" ]; then
  export SUMWICK_BENCH_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$build"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target bench >/dev/null
bin=$build/bin
module=$bin/sumwick_browser.so
parents=$bin/sumwick_parents.so

export QT_QPA_PLATFORM=xcb
# Chromium refuses its sandbox to root; there is no GPU on a virtual display.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
work=$(mktemp -d /tmp/sumwick-bench-run-XXXXXX)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
log=$work/log
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# ------------------------------------------------------------------ start-up
"$bin/bench_launcher" first-frame 11 "$bin/sumwick_firstframe" "$module" "$bin/bench_barewindow" 2>>"$log"
"$bin/bench_launcher" tree 10 "$bin/sumwick" "$module" 2>>"$log"
"$bin/bench_launcher" picker 11 "$bin/sumwick_firstframe" "$module" "$bin/bench_barewindow" 2>>"$log"
# Qt's Chinese translation, loaded before the first frame: once in each of 11 fresh processes.
qm=()
for _ in $(seq 11); do
  v=$("$bin/bench_qttranslation" 2>>"$log") && qm+=("$v")
done
if [ ${#qm[@]} -gt 0 ]; then
  printf '%s\n' "${qm[@]}" | sort -n | awk '{v[NR]=$1} END {
    printf "qt_translation_load_ms: %.3f ms (median of %d, max %.3f)\n", v[int((NR+1)/2)], NR, v[NR] }'
else
  echo "qt_translation_load_ms: failed"
fi

# ------------------------------------------------------------------ questions
"$bin/bench_question" 2>>"$log"

# ------------------------------------------------------------------ practice sets, worksheets
"$bin/bench_practiceset" 2>>"$log"

# ------------------------------------------------------------------ answer history
"$bin/bench_history" 100000 2>>"$log"
mkdir -p "$work/parents/inc/data"
"$bin/bench_history" --generate "$work/parents/inc/data/history.db" 100000 365 >/dev/null 2>>"$log"
"$bin/bench_parentsopen" "$work/parents" 11 2>>"$log"
"$bin/bench_historyclick" 0 10000 100000 2>>"$log"

# ------------------------------------------------------------------ reward view
"$bin/bench_rewardview" "$module" 30 2>>"$log"
cold=()
for _ in 1 2 3 4 5; do
  v=$("$bin/bench_rewardview" "$module" --cold 2>>"$log" | awk '/reward_view_cold_once/ {print $2}')
  [ -n "$v" ] && cold+=("$v")
done
if [ ${#cold[@]} -gt 0 ]; then
  printf '%s\n' "${cold[@]}" | sort -n | awk '{v[NR]=$1} END {
    m = NR % 2 ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2
    printf "reward_view_ms_cold: %.1f ms (median of %d, min %.1f, max %.1f)\n", m, NR, v[1], v[NR] }'
else
  echo "reward_view_ms_cold: failed"
fi

# ------------------------------------------------------------------ memory
# PSS of a process and all its descendants (the web engine's helper processes), in MB.
tree_pids() {
  echo "$1"
  local c
  for c in $(ps -o pid= --ppid "$1"); do tree_pids "$c"; done
}
pss_mb() {
  local sum=0 p v
  for p in $(tree_pids "$1"); do
    v=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || true)
    sum=$((sum + ${v:-0}))
  done
  awk -v kb="$sum" 'BEGIN {printf "%.1f", kb / 1024}'
}
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

"$bin/bench_barewindow" 2>>"$log" &
pid=$!; pids+=("$pid")
sleep 2
bare=$(pss_mb "$pid")
stop "$pid"

"$bin/bench_barewebengine" 2>>"$log" &
pid=$!; pids+=("$pid")
sleep 6
bareweb=$(pss_mb "$pid")
stop "$pid"

prog=$work/program
mkdir -p "$prog/inc/data"
cp "$bin/sumwick" "$module" "$parents" "$prog/"
printf '1\r\n' >"$prog/inc/data/appuser.ini" # no usage report from a benchmark
printf ' 1234 \r\n' >"$prog/inc/data/mylevel.ini"
TMPDIR=$work "$prog/sumwick" 2>>"$log" &
pid=$!; pids+=("$pid")
wid=$(xdotool search --sync --onlyvisible --name '^Sumwick$' | head -n1)
sleep 6
started=$(pss_mb "$pid")
for _ in $(seq 100); do
  xdotool mousemove --window "$wid" 100 40 click 1 # LevelBtn
  sleep 0.25
  xdotool mousemove --window "$wid" 110 226 click 1 # the addition button
  sleep 0.05
done
sleep 3
viewed=$(pss_mb "$pid")
stop "$pid"

echo "rss_mb_bare: $bare MB (bare window)"
echo "rss_mb_bare_webengine: $bareweb MB (bare window with one web engine view)"
echo "rss_mb_started: $started MB"
echo "rss_mb_after_100_views: $viewed MB"
awk -v s="$started" -v v="$viewed" -v b="$bareweb" 'BEGIN {
  printf "rss_mb_growth_100_views: %.1f MB\n", v - s
  printf "rss_mb_above_webengine_baseline: %.1f MB (goal <= 20)\n", (v > s ? v : s) - b }'

# ------------------------------------------------------------------ disk writes at rest
# Bytes the program and its helper processes cause to be written to disk in 30 s on the
# start screen, after start-up has settled (AutoSave ticks all along).
written_bytes() {
  local sum=0 p v
  for p in $(tree_pids "$1"); do
    v=$(awk '/^write_bytes:/ {print $2}' "/proc/$p/io" 2>/dev/null || true)
    sum=$((sum + ${v:-0}))
  done
  echo "$sum"
}
rest=$work/resting
mkdir -p "$rest/inc/data"
cp "$bin/sumwick" "$module" "$parents" "$rest/"
printf '1\r\n' >"$rest/inc/data/appuser.ini" # no usage report from a benchmark
TMPDIR=$work "$rest/sumwick" 2>>"$log" &
pid=$!; pids+=("$pid")
sleep 10
w0=$(written_bytes "$pid")
sleep 30
w1=$(written_bytes "$pid")
stop "$pid"
echo "idle_disk_write_bytes_30s: $((w1 - w0)) bytes (start screen, 30 s)"
