#!/usr/bin/env bash
# Takes the store screenshots in packaging/screenshots/ from the program in build/bin (or $1),
# run on a private virtual display: the start screen, a question, and the rewards of a child
# with 1234 right answers.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build/bin}" && pwd)
out=$PWD/packaging/screenshots
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

mkdir -p "$work/prog/inc/data" "$work/home"
cp "$bin/sumwick" "$bin/sumwick_browser.so" "$work/prog/"
printf ' 1234 \r\n' >"$work/prog/inc/data/mylevel.ini"
printf '1\r\n' >"$work/prog/inc/data/appuser.ini" # no usage report from a screenshot run
env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" \
  ${QTWEBENGINE_DISABLE_SANDBOX:+QTWEBENGINE_DISABLE_SANDBOX=1} "$work/prog/sumwick" \
  >"$work/log" 2>&1 &
app_pid=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Sumwick$' 2>/dev/null | head -1) && [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { cat "$work/log"; echo "screenshots.sh: no window" >&2; exit 1; }
sleep 4 # the web engine loads after the first frame
eval "$(xdotool getwindowgeometry --shell "$win")"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$out/$1.png"; }
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep "${3:-1}"; }

shot start
click 110 226 # addition
xdotool type --delay 150 "1"
sleep 1
shot question
click 110 43 3 # my stars
shot rewards
echo "screenshots.sh: wrote $out/{start,question,rewards}.png"
