#!/usr/bin/env bash
# Builds what is missing and runs every benchmark under a virtual X display. Prints one
# line per figure, "name: value unit", and the start-up and memory breakdowns as tables.
# Usage: bash bench/run.sh [build-folder, default build] [startup]
# "startup" runs only the first frames of the window and the picker and the memory figures.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "${1:-build}")
only=${2:-}

# A display of our own, so figures do not depend on the desktop the script runs from.
if [ -z "${SUMWICK_BENCH_XVFB:-}" ]; then
  export SUMWICK_BENCH_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash "$0" "$build" "$only"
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
# The bare window is the goal's reference; the content windows show the same screens the
# plainest way Qt offers, which says what any program showing them pays.
"$bin/bench_launcher" first-frame 11 "$bin/sumwick_firstframe" "$module" "$bin/bench_barewindow" \
  "$bin/bench_contentwindow" 2>>"$log"
[ "$only" = startup ] || "$bin/bench_launcher" tree 10 "$bin/sumwick" "$module" 2>>"$log"
"$bin/bench_launcher" picker 11 "$bin/sumwick_firstframe" "$module" "$bin/bench_barewindow" \
  "$bin/bench_pickerwindow" 2>>"$log"
if [ "$only" != startup ]; then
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

# ------------------------------------------------------------------ learning (simulated children)
"$bin/bench_learning" --quick 2>>"$log" | grep '^learning_'

# ------------------------------------------------------------------ class mode
# A minute of 40 PCs against a throwaway server stopped for 15 s (the full run is
# bench_school alone, 10 minutes); then a class's worksheets, report and CSV, and the
# teacher's page over 10 children (bench_classpage alone: 40 children, 200,000 rows).
"$bin/bench_school" --quick 2>>"$log" | perl -pe 's/^([^:]+)/"school_" . ($1 =~ s| |_|gr)/e'
# A lesson's start: 40 PCs, each the real program, switched on within 10 s; --quick gives each
# child 2,000 rows on the server (bench_lessonstart alone: 20,000, about four minutes here).
"$bin/bench_lessonstart" --quick 2>>"$log"
"$bin/bench_classprint" --quick 2>>"$log"
"$bin/bench_classpage" --quick 2>>"$log"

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

fi # not start-up only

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
# Where a process tree's PSS lies, "kB category" per line: the main process by mapping, its
# helper processes (the web engine's) as one.
pss_breakdown() {
  awk -v exe="$(readlink "/proc/$1/exe")" '
    /^[0-9a-f]+-[0-9a-f]+ / {
      path = $6; for (i = 7; i <= NF; i++) path = path " " $i
      if (path == "" || path == "[heap]") c = "heap and anonymous (malloc, decoded pictures, caches)"
      else if (path ~ /^\[stack/) c = "stacks"
      else if (path == exe) c = "the executable (code, carried pictures and faces)"
      else if (path ~ /sumwick_[a-z]+\.so/) c = "program modules (browser, sound)"
      else if (path ~ /libQt6WebEngine/) c = "web engine libraries"
      else if (path ~ /libQt6(Sql|Charts)|libsqlite|sqldrivers/) c = "SQLite and Qt Sql"
      else if (path ~ /libQt6Network|libssl|libcrypto|libgssapi|libproxy/) c = "network libraries"
      else if (path ~ /libQt6/) c = "other Qt libraries"
      else if (path ~ /\.(ttf|otf|ttc|pcf)|fontconfig/) c = "font files, fontconfig caches"
      else if (path ~ /libicu/) c = "ICU"
      else if (path ~ /memfd:|\/dev\/shm|SYSV/) c = "shared memory (web engine)"
      else if (path ~ /\.so/) c = "other libraries"
      else if (path ~ /\.pak$/) c = "web engine resource packs"
      else c = "locale data, translations, kernel pages"
      next
    }
    /^Pss:/ { kb[c] += $2 }
    END { for (k in kb) printf "%d %s\n", kb[k], k }' "/proc/$1/smaps" 2>/dev/null
  local sum=0 p v
  for p in $(tree_pids "$1"); do
    [ "$p" = "$1" ] && continue
    v=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || true)
    sum=$((sum + ${v:-0}))
  done
  echo "$sum helper processes (web engine renderer, zygotes, GPU)"
}
# The tables side by side, in MB: category, then one column per file.
print_breakdowns() { # title file...
  local title=$1; shift
  awk -v title="$title" -v n=$# '
    FNR == 1 { f++ }
    { kb = $1; $1 = ""; sub(/^ /, ""); v[$0, f] = kb; if (!($0 in seen)) { seen[$0] = 1; order[++m] = $0 } }
    END {
      printf "%s\n", title
      for (i = 1; i <= m; i++) {
        printf "  %-58s", order[i]
        for (j = 1; j <= n; j++) printf " %8.1f", v[order[i], j] / 1024
        if (n >= 2) printf " %+8.1f", (v[order[i], n] - v[order[i], 1]) / 1024
        printf "\n"
      }
    }' "$@"
}

"$bin/bench_barewindow" 2>>"$log" &
pid=$!; pids+=("$pid")
sleep 2
bare=$(pss_mb "$pid")
stop "$pid"

"$bin/bench_barewebengine" 2>>"$log" &
pid=$!; pids+=("$pid")
sleep 6
bareweb=$(pss_mb "$pid")
pss_breakdown "$pid" | sort -rn >"$work/mem-bareweb"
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
pss_breakdown "$pid" >"$work/mem-started"
for _ in $(seq 100); do
  xdotool mousemove --window "$wid" 100 40 click 1 # LevelBtn
  sleep 0.25
  xdotool mousemove --window "$wid" 110 226 click 1 # the addition button
  sleep 0.05
done
sleep 3
viewed=$(pss_mb "$pid")
pss_breakdown "$pid" >"$work/mem-viewed"
stop "$pid"

# The program's own reward page (as it wrote it, with 1234 stars) in the bare window's web
# view, loaded eleven times: what showing that page costs any program that embeds the engine.
"$bin/bench_barewebengine" "file://$prog/inc/temp/level.html?mylevel=1234" 2>>"$log" &
pid=$!; pids+=("$pid")
sleep 10
barepage=$(pss_mb "$pid")
pss_breakdown "$pid" | sort -rn >"$work/mem-barepage"
stop "$pid"

echo "rss_mb_bare: $bare MB (bare window)"
echo "rss_mb_bare_webengine: $bareweb MB (bare window with one web engine view)"
echo "rss_mb_started: $started MB"
echo "rss_mb_after_100_views: $viewed MB"
awk -v s="$started" -v v="$viewed" -v b="$bareweb" 'BEGIN {
  printf "rss_mb_growth_100_views: %.1f MB\n", v - s
  printf "rss_mb_above_webengine_baseline: %.1f MB (goal <= 16)\n", (v > s ? v : s) - b }'
echo "rss_mb_bare_webengine_reward_page: $barepage MB (the bare window's web view showing the program's reward page)"
awk -v s="$started" -v v="$viewed" -v b="$barepage" 'BEGIN {
  printf "rss_mb_above_reward_page_baseline: %.1f MB\n", (v > s ? v : s) - b }'
print_breakdowns "memory_breakdown: PSS in MB (bare window with one web view | program started | after 100 views | views minus bare)" \
  "$work/mem-bareweb" "$work/mem-started" "$work/mem-viewed"
print_breakdowns "memory_breakdown_page: PSS in MB (bare window showing the reward page | program after 100 views | program minus it)" \
  "$work/mem-barepage" "$work/mem-viewed"

[ "$only" = startup ] && exit 0

# ------------------------------------------------------------------ sound and voice
# A private PulseAudio with a null sink stands in for the speakers when it is installed.
if command -v pulseaudio >/dev/null; then
  mkdir -m 700 "$work/pulse"
  HOME=$work/pulse XDG_RUNTIME_DIR=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --system=false --use-pid-file=no \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
    -L "module-null-sink sink_name=rec rate=22050 channels=1" 2>>"$log" &
  pids+=("$!")
  for _ in $(seq 50); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
  export PULSE_SERVER=unix:$work/pulse/native
fi
"$bin/bench_sound" 2>>"$log"
"$bin/bench_sound" --cold 2>>"$log"

# Memory after 10 questions answered wrong, without the sound module, with it (effects), and
# with the voice reading every question and outcome. RSS and private (unshared) memory of the
# program's own process, where the module lives: PSS moves with whatever else on the machine
# shares the web engine's libraries.
rss_private_mb() {
  awk '/^Rss:/ {r = $2} /^Private_(Clean|Dirty):/ {p += $2}
       END {printf "%.1f %.1f", r / 1024, p / 1024}' "/proc/$1/smaps_rollup"
}
sound_run() { # folder parents.ini-content with-module
  local dir=$work/$1
  mkdir -p "$dir/inc/data"
  cp "$bin/sumwick" "$module" "$dir/"
  [ "$3" = yes ] && cp "$bin/sumwick_sound.so" "$dir/"
  printf '1\r\n' >"$dir/inc/data/appuser.ini"
  [ -n "$2" ] && printf '%s\r\n' "$2" >"$dir/inc/data/parents.ini"
  TMPDIR=$work "$dir/sumwick" 2>>"$log" &
  local p=$!; pids+=("$p")
  local w
  w=$(xdotool search --sync --onlyvisible --pid "$p" --name '^Sumwick$' | head -n1)
  sleep 6
  for _ in $(seq 10); do
    xdotool mousemove --window "$w" 110 226 click 1 # the addition button
    sleep 0.8
    xdotool type --delay 20 9999
    xdotool mousemove --window "$w" 685 364 click 1 # the submit button
    sleep 1.2
  done
  sleep 1
  rss_private_mb "$p"
  stop "$p"
}
silent=$(sound_run sound-none "" no)
effects=$(sound_run sound-effects "" yes)
voiced=$(sound_run sound-voice "voice=1" yes)
echo "rss_private_mb_without_sound_module: $silent MB (10 questions answered)"
awk -v a="$silent" -v b="$effects" -v c="$voiced" 'BEGIN {
  split(a, x, " "); split(b, y, " "); split(c, z, " ")
  printf "memory_mb_added_by_sound_effects: rss %.1f MB, private %.1f MB\n", y[1] - x[1], y[2] - x[2]
  printf "memory_mb_added_by_sound_and_voice: rss %.1f MB, private %.1f MB\n", z[1] - x[1], z[2] - x[2] }'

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
