#!/bin/bash
# Runs inside the clean root as its root user; cleanroot.sh drives it. Talks to the host side
# through marker files in /sumwick-test: it writes <phase>.ready and waits for <phase>.done.
set -euo pipefail
t=/sumwick-test
display=$1
user=pupil
home=/home/$user
data=$home/.local/share/Sumwick
nine="inc/temp/level.html inc/img/level1.jpg inc/img/level2.jpg inc/img/level3.jpg
      inc/img/level4.jpg inc/data/mylevel.ini inc/read.txt inc/data/config.ini
      inc/data/appuser.ini"
say() { echo "inside: $*"; }
fail() { echo "inside: FAIL: $*" >&2; [ -f $t/program.log ] && tail -40 $t/program.log >&2; exit 1; }
waitfor() { # seconds, command...
  local end=$((SECONDS + $1)); shift
  while ! "$@"; do [ $SECONDS -lt $end ] || return 1; sleep 0.2; done
}
handoff() { touch "$t/$1.ready"; waitfor 120 test -e "$t/$1.done" || fail "host never finished $1"; }

export DEBIAN_FRONTEND=noninteractive
s=$(date +%s)
apt-get update -qq
apt-get install -y -qq --no-install-recommends "$t/sumwick.deb" >$t/apt.log 2>&1 ||
  { tail -30 $t/apt.log; fail "apt-get install"; }
say "installed with apt-get in $(($(date +%s) - s)) s: $(grep -c '^Unpacking' $t/apt.log) packages"

# Started as the menu starts it: the desktop entry's command line.
entry=$(ls /usr/share/applications/*.desktop | grep -v '\.Class\.desktop$')
# A launcher drops the file codes when it opens no file.
exec_line=$(sed -n 's/^Exec=//p' "$entry" | sed 's/ %[fFuU]//g')
icon=$(sed -n 's/^Icon=//p' "$entry")
for s in 16 24 32 48 64 128 256; do
  [ -f /usr/share/icons/hicolor/${s}x$s/apps/$icon.png ] || fail "no ${s}px icon $icon"
done
[ -f /usr/share/icons/hicolor/scalable/apps/$icon.svg ] || fail "no scalable icon"
command -v "${exec_line%% *}" >/dev/null || fail "menu command $exec_line not on PATH"

uid=$(id -u $user)
mkdir -p /run/user/$uid && chown $user: /run/user/$uid && chmod 700 /run/user/$uid
# No network for the program: a test run sends no usage report anywhere.
as_user=(unshare --net runuser -u "$user" -- env -i "HOME=$home" "USER=$user" "LOGNAME=$user"
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 "DISPLAY=:$display"
  "XDG_RUNTIME_DIR=/run/user/$uid" sh -c "exec $exec_line")
# The user's processes whose command line matches a pattern (minbase has no pgrep).
procs() {
  local d cmd
  for d in /proc/[0-9]*; do
    [ "$(stat -c %U "$d" 2>/dev/null)" = $user ] || continue
    cmd=$(tr '\0' ' ' <"$d/cmdline" 2>/dev/null) || continue
    # shellcheck disable=SC2254
    case $cmd in $1) echo "${d#/proc/}" ;; esac
  done
}
start_program() {
  "${as_user[@]}" >>$t/program.log 2>&1 &
  pid=$!
}
stop_program() {
  # shellcheck disable=SC2046 # one word per process
  kill $(procs 'sumwick *') 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  waitfor 20 test -z "$(procs 'sumwick *')" || fail "the program did not end"
}
all_files() { for f in $nine; do [ -f "$data/$f" ] || return 1; done; }
# The web engine's sandbox: no helper runs with --no-sandbox, and the sandboxed zygote with the
# renderers it forks lives in a user namespace of its own.
renderer_sandboxed() {
  local main_ns p inside=0
  main_ns=$(readlink /proc/"$(procs 'sumwick *' | head -1)"/ns/user) || return 1
  for p in $(procs '*QtWebEngineProcess*'); do
    tr '\0' ' ' <"/proc/$p/cmdline" | grep -q -- --no-sandbox && return 2
    [ "$(readlink "/proc/$p/ns/user")" = "$main_ns" ] || inside=$((inside + 1))
  done
  [ $inside -ge 2 ]
}

[ ! -e "$home/.local" ] || fail "the user's home is not fresh"
start_program
waitfor 60 all_files || fail "the data tree never appeared in $data"
say "data tree in $data: $(cd "$data" && find inc -type f | wc -l) files"
[ ! -e /usr/bin/inc ] || fail "data written beside the installed program"
[ "$(stat -c %U "$data/inc/data/config.ini")" = $user ] || fail "data not owned by the user"
rc=0
waitfor 60 renderer_sandboxed || rc=$?
[ $rc = 0 ] || fail "no sandboxed renderer (status $rc)"
say "the web engine runs sandboxed: zygote and renderers in a user namespace of their own"

s=$(date +%s%N)
timeout 20 "${as_user[@]}" >>$t/program.log 2>&1 || fail "second start: status $?"
say "a second start ended after $((($(date +%s%N) - s) / 1000000)) ms"
[ -n "$(procs 'sumwick *')" ] || fail "the first copy died"
handoff first

stop_program
printf ' 1234 \r\n' >"$data/inc/data/mylevel.ini"
start_program
handoff rewards

# The row of a question answered 0 through --export-history, run by the user while the game
# runs: the SQLite driver is there and works.
handoff question
as_user_cli=(runuser -u "$user" -- env -i "HOME=$home" "USER=$user" "LOGNAME=$user"
  PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 sumwick)
csv=$home/export.csv
row=""
for _ in $(seq 50); do
  rm -f "$csv"
  "${as_user_cli[@]}" --export-history "$csv" >>$t/program.log 2>&1 || fail "--export-history: status $?"
  row=$(sed -n 2p "$csv" | tr -d '\r')
  [ -n "$row" ] && break
  sleep 0.2
done
[ -n "$row" ] || fail "the answered question has no row in the export"
[ "$(head -1 "$csv" | tr -d '\r' | sed 's/^\xef\xbb\xbf//')" = \
  time,kind,operand1,operand2,operand3,answer,outcome,ms,range,limit,practice,blank,signs,typing,answer2,form,brackets,right ] ||
  fail "the export's header: $(head -1 "$csv")"
[ "$(wc -l <"$csv")" = 2 ] || fail "the export has $(wc -l <"$csv") lines, not 2"
echo "$row" | awk -F, '$2 == 1 && $6 == "0" && ($7 == "right" || $7 == "wrong") &&
  $9 == 20 && $10 == 20 { ok = 1 } END { exit !ok }' || fail "the exported row: $row"
say "the answered question is in the exported history: $row"

handoff parents
[ -n "$(procs 'sumwick *')" ] || fail "the program ended with the parents' corner"
stop_program

apt-get purge -y -qq sumwick >>$t/apt.log 2>&1 || fail "apt-get purge"
[ ! -e /usr/bin/sumwick ] || fail "the program is still installed"
all_files || fail "removing the package took the user's data"
[ "$(cat "$data/inc/data/mylevel.ini")" = "$(printf ' 1234 \r\n')" ] || fail "the stars changed"
say "package purged; the user's data is still there"
touch $t/passed
