#!/bin/bash
# The Debian package on a clean machine. Builds the .deb from the build tree ($1), runs the
# validators, installs the package with apt-get into a fresh minimal Debian 12 root and starts
# it there from its menu entry as an ordinary user, with the web engine's sandbox on. The user
# answers a question (the SQLite driver at work), exports the history with --export-history and
# opens the parents' corner (Qt Charts, in the parents' module).
#
# The root is entered through a fresh mount namespace and pivot_root, not chroot: the kernel
# refuses user namespaces to a chrooted process, and the web engine's sandbox needs them.
# The debootstrapped base and the downloaded packages are kept in $SUMWICK_CLEANROOT_CACHE
# (default /var/cache/sumwick-cleanroot), so only the first run pays for the downloads.
set -euo pipefail

if [ "${1:-}" = --enter ]; then # second stage, run by unshare: enter the root and go on there
  root=$2 archives=$3 display=$4
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  mount --bind "$archives" "$root/var/cache/apt/archives"
  cd "$root"
  mkdir -p .oldroot
  pivot_root . .oldroot
  cd /
  umount -l /.oldroot
  rmdir /.oldroot
  exec env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    /bin/bash /sumwick-test/inside.sh "$display"
fi

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: cleanroot.sh BUILD_DIR}" && pwd)
if [ "$(id -u)" != 0 ]; then
  echo "SKIP: the clean-machine test needs root (debootstrap, mounts)"
  exit 77
fi
for tool in cpack debootstrap lintian appstreamcli desktop-file-validate unshare Xvfb xdotool \
  xprop import compare; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/install-deps.sh)"; exit 1; }
done

unshare --mount --pid --fork true 2>/dev/null ||
  { echo "FAIL: this machine refuses new mount and PID namespaces (a container without privileges?)"; exit 1; }

t0=$(date +%s)
log() { echo "[$(($(date +%s) - t0)) s] $*"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d /var/tmp/sumwick-cleanroot.XXXXXX)
xvfb_pid="" enter_pid=""
cleanup() {
  # unshare ignores TERM while it waits; its child is the root's init, and takes all with it.
  # shellcheck disable=SC2046 # one word per process
  [ -z "$enter_pid" ] || kill -KILL $(cat "/proc/$enter_pid/task/$enter_pid/children" 2>/dev/null) \
    "$enter_pid" 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap "exit 143" TERM INT

# --- the package and the validators ---------------------------------------------------------
(cd "$build" && rm -f sumwick_*.deb && cpack -G DEB >"$work/cpack.log") ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$build"/sumwick_*.deb)
log "built $(basename "$deb"): $(stat -c %s "$deb") bytes"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$work/pkg"

# Two menu entries: the game, and the teacher's class page (sumwick --class).
desktop=$(ls "$work"/pkg/usr/share/applications/*.desktop | grep -v '\.Class\.desktop$')
class_entry=$(ls "$work"/pkg/usr/share/applications/*.Class.desktop 2>/dev/null || true)
[ "$(echo "$desktop" | wc -l)" = 1 ] || fail "not exactly one game entry: $desktop"
[ -n "$class_entry" ] || fail "no class page entry (*.Class.desktop)"
for entry in "$desktop" "$class_entry"; do
  out=$(desktop-file-validate "$entry" 2>&1 || true)
  echo "desktop-file-validate $(basename "$entry"): ${out:-no findings}"
  [ -z "$out" ] || fail "desktop-file-validate $(basename "$entry")"
done
[ "$(sed -n 's/^Exec=//p' "$class_entry")" = "sumwick --class" ] || fail "the class entry does not run sumwick --class"
[ "$(sed -n 's/^Name=//p' "$class_entry")" = "Sumwick 班级" ] || fail "the class entry is not named Sumwick 班级"
grep -q '^Categories=.*Education;' "$class_entry" || fail "the class entry is not under Education"
# A homework file opens with the game: its type is registered and the game's entry takes it.
mimefile=$(ls "$work"/pkg/usr/share/mime/packages/*.xml 2>/dev/null || true)
[ -n "$mimefile" ] || fail "no shared-mime-info file for the homework file"
grep -q 'glob pattern="\*\.sumwick-homework"' "$mimefile" || fail "the homework type has no *.sumwick-homework glob"
grep -q '^MimeType=application/x-sumwick-homework;' "$desktop" || fail "the game entry does not take homework files"
[ "$(sed -n 's/^Exec=//p' "$desktop")" = "sumwick %f" ] || fail "the game entry does not pass the file it opens"
metainfo=$(ls "$work"/pkg/usr/share/metainfo/*.xml)
out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { echo "$out"; fail "appstreamcli validate"; }
echo "appstreamcli validate: $out"
if printf '%s\n' "$out" | grep -q '^[EW]:'; then fail "appstreamcli: errors or warnings"; fi
# Lintian frowns on running as root but works; its notes and warnings are shown, errors fail.
rc=0
out=$(lintian --fail-on error "$deb" 2>&1) || rc=$?
out=$(printf '%s\n' "$out" | grep -v 'running with root privileges' || true)
echo "lintian: ${out:-no findings}"
[ $rc = 0 ] || fail "lintian"

# --- the clean root -------------------------------------------------------------------------
cache=${SUMWICK_CLEANROOT_CACHE:-/var/cache/sumwick-cleanroot}
base=$cache/bookworm
archives=$cache/archives
mkdir -p "$archives/partial"

# The Debian mirror this machine already uses.
mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'function flush() { if (ok && !off && u != "") print u; u = ""; ok = off = 0 }
      /^URIs:/ { u = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "bookworm") ok = 1 }
      /^Enabled:[ \t]*no/ { off = 1 }
      /^[ \t]*$/ { flush() }
      END { flush() }' "$f"
  done
  [ ! -f /etc/apt/sources.list ] ||
    sed -E 's/\[[^]]*\]//' /etc/apt/sources.list | awk '$1=="deb" && $3=="bookworm" {print $2}'
}
if [ ! -e "$base/.complete" ]; then
  url=$(mirror | head -1)
  [ -n "$url" ] || fail "no Debian 12 mirror in this machine's apt sources"
  log "debootstrap of a minimal Debian 12 root (first run only)"
  rm -rf --one-file-system "$base" "$base.new"
  debootstrap --variant=minbase --cache-dir="$archives" bookworm "$base.new" "$url" \
    >"$work/debootstrap.log" 2>&1 || { tail -30 "$work/debootstrap.log"; fail "debootstrap"; }
  # The same sources as this machine, so apt sees the same Debian 12 release.
  rm -f "$base.new/etc/apt/sources.list"
  for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list; do
    [ -f "$f" ] && cp "$f" "$base.new/etc/apt/${f#/etc/apt/}"
  done
  chroot "$base.new" useradd --create-home --shell /bin/bash pupil
  touch "$base.new/.complete"
  mv "$base.new" "$base"
fi
log "fresh copy of the base root"
root=$work/root
cp -a "$base" "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/sumwick-test"
cp "$deb" "$root/sumwick-test/sumwick.deb"
cp "$here/inside.sh" "$root/sumwick-test/"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=$(cat "$work/display")
export DISPLAY=:$display

log "entering the root"
unshare --mount --pid --fork --kill-child --propagation private \
  bash "$0" --enter "$root" "$archives" "$display" &
enter_pid=$!

marker=$root/sumwick-test
waitfor() { # seconds, phase
  local end=$((SECONDS + $1))
  while [ ! -e "$marker/$2.ready" ]; do
    kill -0 "$enter_pid" 2>/dev/null || { wait "$enter_pid" || true; fail "the root ended before $2"; }
    [ $SECONDS -lt $end ] || fail "timed out waiting for $2"
    sleep 0.2
  done
}
window() {
  local w n=100
  while [ $n -gt 0 ]; do
    w=$(xdotool search --onlyvisible --name '^Sumwick$' 2>/dev/null || true)
    [ -n "$w" ] && { echo "$w"; return; }
    n=$((n - 1)); sleep 0.2
  done
}
# An icon of the reward page, looked for near where the page puts it.
icon_at() { # screenshot, icon, x, y (in the window)
  local rmse
  convert "$1" -crop "130x130+$(($3 - 30))+$(($4 - 30))" +repage "$work/area.png"
  rmse=$({ compare -metric RMSE -subimage-search "$work/area.png" "$src/assets/reward/$2" \
    null: 2>&1 || true; } | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' | head -1)
  awk -v r="${rmse:-1}" 'BEGIN { exit !(r < 0.1) }' || fail "no $2 on the reward view (RMSE ${rmse:-?})"
}

waitfor 900 first
w=$(window)
[ -n "$w" ] || fail "no window"
[ "$(echo "$w" | wc -l)" = 1 ] || fail "more than one window"
class=$(xprop -id "$w" WM_CLASS | sed 's/.*= //')
wmclass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
case $class in *"\"$wmclass\""*) ;; *) fail "window class $class does not match $wmclass" ;; esac
log "window shown, class $class"
sleep 4 # the web engine loads after the first frame
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 110)) $((Y + 43)) click 1 # my stars: none yet
sleep 3
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$build/cleanroot-first.png"
# The page's Chinese line in real glyphs, not empty boxes: the carried face, as a web font.
convert "$build/cleanroot-first.png" -crop 240x30+380+115 +repage "$work/line.png"
rmse=$({ compare -metric RMSE "$work/line.png" "$here/nostars.png" null: 2>&1 || true; } |
  sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' | head -1)
awk -v r="${rmse:-1}" 'BEGIN { exit !(r < 0.05) }' ||
  fail "the reward page's Chinese text does not render as expected (RMSE ${rmse:-?})"
log "the reward page shows its Chinese text for no stars yet"
touch "$marker/first.done"

waitfor 60 rewards
w=$(window)
[ -n "$w" ] || fail "no window on the second run"
sleep 4 # the web engine loads after the first frame
eval "$(xdotool getwindowgeometry --shell "$w")"
xdotool mousemove $((X + 110)) $((Y + 43)) click 1 # my stars
sleep 3
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/rewards.png"
cp "$work/rewards.png" "$build/cleanroot-rewards.png"
icon_at "$work/rewards.png" level1.jpg 257 88 # the gold cup of 1234, first in the first row
icon_at "$work/rewards.png" level4.jpg 491 166 # its fourth star, last in the second row
log "the reward view shows the cup and the stars (screenshot: $build/cleanroot-rewards.png)"
touch "$marker/rewards.done"

# A question of addition, answered 0: right or wrong, it makes a row in the history.
waitfor 60 question
xdotool mousemove --window "$w" 110 226 click 1 # the addition button
sleep 2
xdotool type --delay 50 0
xdotool mousemove --window "$w" 685 364 click 1 # 确定
sleep 1
log "a question answered"
touch "$marker/question.done"

# The parents' corner, behind its gate: a product of two numbers from 12 to 19 that a wrong
# answer closes. The gate names its question in its window role, as a grown-up reads it.
waitfor 60 parents
corner=""
for attempt in $(seq 80); do
  xdotool mousemove --window "$w" 700 100 click 3 # the window's context menu: 家长园地
  sleep 0.5
  xdotool key Down Return
  gate=""
  for _ in $(seq 50); do
    gate=$(xdotool search --onlyvisible --name '^家长园地$' 2>/dev/null | head -1 || true)
    [ -n "$gate" ] && break
    sleep 0.2
  done
  [ -n "$gate" ] || fail "no gate in front of the parents' corner (attempt $attempt)"
  role=$(xprop -id "$gate" WM_WINDOW_ROLE 2>/dev/null || true)
  [[ $role =~ sumwick-gate\ ([0-9]+)x([0-9]+) ]] || fail "the gate does not name its question: $role"
  xdotool type --delay 50 "$((BASH_REMATCH[1] * BASH_REMATCH[2]))"
  xdotool key Return
  for _ in $(seq 15); do
    corner=$(xdotool search --onlyvisible --name '^Sumwick 家长园地$' 2>/dev/null | head -1 || true)
    [ -n "$corner" ] && break
    sleep 0.2
  done
  [ -n "$corner" ] && break
  sleep 0.3
done
[ -n "$corner" ] || fail "the parents' corner never opened"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$corner")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$build/cleanroot-corner.png"
log "the parents' corner opened after $attempt gates (screenshot: $build/cleanroot-corner.png)"
touch "$marker/parents.done"

wait "$enter_pid" || { cat "$marker/program.log" 2>/dev/null | tail -20; fail "inside the root"; }
enter_pid=""
[ -e "$marker/passed" ] || fail "inside the root"
log "passed"
