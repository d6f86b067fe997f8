#!/usr/bin/env bash
# Starts the real program the way a careless launcher or a broken environment
# would, and checks that the screen always comes back and every failure is one
# line of ours:
# - standard streams closed (velmoraq /s >&- 2>&-, --root 2>&-): the saver
#   draws, still ends on a key or SIGTERM, and writes nothing into the X
#   connection, which must not take descriptor 0, 1 or 2;
# - SIGKILL while it gets shared memory for its pictures, and at random
#   moments of many starts: no System V segment is left behind;
# - DISPLAY and WAYLAND_DISPLAY holding a terminal's escape sequences or
#   120 KB, and no valid runtime folder for libwayland: one short line,
#   "velmoraq: ...", with no control character, and status 1;
# - a file-size limit (ulimit -f) on Wayland: one line and status 1, not death
#   by SIGXFSZ (on a private headless sway; left out where there is none).
# Usage: launch_faults_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
saver=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$here/../end_to_end_helpers.sh"
begin_run
take_saver_turn || exit 1

mkdir "$work/xvfb"
start_private_xvfb "$work/xvfb" 1024x768 || exit 1

# Where the saver's stderr is closed it cannot say that it holds the keyboard;
# the root window hears its grab instead, as a focus change in grab mode. xev
# listens from before the first saver: a property it sees set shows that it
# does.
xev -root -event focus -event property >"$work/root-events.log" 2>&1 &
# shellcheck disable=SC2034  # read at the end through kill_at_end
xev_pid=$!
kill_at_end xev_pid
xev_listens() {
  xprop -root -f _VELMORAQ_TEST 8s -set _VELMORAQ_TEST listening
  grep -q _VELMORAQ_TEST "$work/root-events.log"
}
wait_until "$patience_s" xev_listens || { cat "$work/root-events.log" >&2; echo "xev hears nothing" >&2; exit 1; }
# True once the root window heard a keyboard grab after line FROM of the log,
# or the saver ended.
keyboard_grabbed_since() {
  tail -n +"$(($1 + 1))" "$work/root-events.log" | grep -q 'mode NotifyGrab' || ended "$saver_pid"
}

# True when the screen shows a whole board with its glyphs.
board_on_screen() {
  import -window root "$work/screen.png"
  python3 "$here/../windows/screen_checks.py" board "$work/screen.png" >/dev/null 2>&1
}

# The System V segments left by processes that are gone: nobody attached,
# creator ended. Marked for removal, a segment would have been freed with the
# last attachment, so one listed here stays until the machine reboots.
leaked_segments() {
  local id cpid nattch
  # /proc/sysvipc/shm: key shmid perms size cpid lpid nattch ...
  tail -n +2 /proc/sysvipc/shm | while read -r _ id _ _ cpid _ nattch _; do
    if [ "$nattch" -eq 0 ] && [ ! -e "/proc/$cpid" ]; then echo "$id"; fi
  done | sort
}
leaked_before=$(leaked_segments)
new_leaks() { comm -13 <(echo "$leaked_before") <(leaked_segments) | grep . || true; }

# Closed standard streams. Each row: the switch, how the saver is told to end
# (a key for the saver's own window, SIGTERM as a hosting daemon sends), and
# the descriptors the launcher closed. The saver's statistics line goes to
# stderr; were the X connection on that number, the line would go into the
# protocol stream and leave the saver waiting for a reply for ever, deaf to
# keys and SIGTERM, its grabs held.
closed_cases=(
  "/s key 1 2"
  "/s key 0 2"
  "/s key 0 1 2"
  "--root term 2"
  "--root term 0 1 2"
)
for row in "${closed_cases[@]}"; do
  read -r switch stop closed <<<"$row"
  what="$switch with $closed closed"
  # Each number in $closed is closed in the subshell, which then becomes the saver.
  heard=$(wc -l <"$work/root-events.log")
  # shellcheck disable=SC2086  # the numbers are words
  (for fd in $closed; do exec {fd}>&-; done; VELMORAQ_STATS=1 exec "$saver" "$switch") &
  saver_pid=$!
  if ! wait_until "$patience_s" board_on_screen; then
    fail "$what: no board on the screen"
  fi
  # A closed one is /dev/null, so that no socket can take its number.
  for fd in $closed; do
    link=$(readlink "/proc/$saver_pid/fd/$fd" 2>/dev/null) || link=gone
    [ "$link" = /dev/null ] || [ "$link" = gone ] || fail "$what: descriptor $fd leads to $link"
  done
  if [ "$stop" = key ]; then
    wait_until "$patience_s" keyboard_grabbed_since "$heard" || fail "$what: the saver never grabbed the keyboard"
    start=$(now_ms)
    xdotool key a
  else
    start=$(now_ms)
    kill -TERM "$saver_pid" 2>/dev/null || true
  fi
  expect_end "$what: $([ "$stop" = key ] && echo a key || echo SIGTERM)" "$start"
  saver_holds_display "$DISPLAY" && fail "$what: the claim on $DISPLAY is still held"
done

# SIGKILL as the saver reaches for shared memory for its pictures: at the
# start of a System V attach (the segment made, not yet marked for removal)
# or of a memory file. strace delivers the kill on entering the call.
for switch in /s --root; do
  strace -f -qq -o /dev/null -e trace=shmat,memfd_create -e inject=shmat,memfd_create:signal=SIGKILL \
    "$saver" "$switch" 2>/dev/null &
  saver_pid=$!
  if ! wait_until "$patience_s" ended "$saver_pid"; then
    # Not killed: it never reached for shared memory at all.
    pkill -KILL -P "$saver_pid" || true
  fi
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
  leaks=$(new_leaks)
  [ -z "$leaks" ] || fail "$switch killed on reaching for shared memory left segments: ${leaks//$'\n'/ }"
done

# SIGKILL at random moments of thirty starts, both kinds, spread over the
# first 800 ms. Any segment made and never marked for removal stays.
for i in $(seq 30); do
  switch=/s
  [ $((i % 2)) -eq 0 ] && switch=--root
  "$saver" "$switch" 2>/dev/null &
  saver_pid=$!
  sleep "0.$(printf '%03d' $((RANDOM % 800)))"
  kill -KILL "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
done
leaks=$(new_leaks)
[ -z "$leaks" ] || fail "thirty starts killed at random left segments: ${leaks//$'\n'/ }"
echo "kills during start: no System V segment left"

# Environments the program cannot run in: one line of ours, status 1. Each row:
# what, then the environment changes (env's own arguments).
long=$(head -c 120000 /dev/zero | tr '\0' w)
escapes=$'\e]0;owned\a\e[2J\e[31m'
one_line_cases=(
  "no runtime folder for libwayland|-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-1"
  "a relative runtime folder|-u DISPLAY XDG_RUNTIME_DIR=relative WAYLAND_DISPLAY=wayland-1"
  "WAYLAND_DISPLAY with escape sequences|-u DISPLAY WAYLAND_DISPLAY=$escapes"
  "WAYLAND_DISPLAY of 120 KB|-u DISPLAY WAYLAND_DISPLAY=$long"
  "DISPLAY with escape sequences|-u WAYLAND_DISPLAY DISPLAY=:99$escapes"
  "DISPLAY as a path with escape sequences|-u WAYLAND_DISPLAY DISPLAY=$work/none$escapes"
  "DISPLAY of 120 KB|-u WAYLAND_DISPLAY DISPLAY=$long"
)
for row in "${one_line_cases[@]}"; do
  what=${row%%|*}
  # The values hold no blank, so the arguments split at blanks.
  read -r -a changes <<<"${row#*|}"
  env "${changes[@]}" "$saver" /s >/dev/null 2>"$work/line.log" &
  saver_pid=$!
  wait_until "$patience_s" ended "$saver_pid" || fail "$what: the program did not end"
  kill -9 "$saver_pid" 2>/dev/null || true
  status=0
  wait "$saver_pid" || status=$?
  saver_pid=""
  echo "$what: status $status, $(wc -c <"$work/line.log") bytes: $(head -c 300 "$work/line.log" | tr -d '\000-\010\013-\037')"
  [ "$status" -eq 1 ] || fail "$what: status $status"
  [ "$(wc -l <"$work/line.log")" -eq 1 ] && grep -q '^velmoraq: ' "$work/line.log" ||
    fail "$what: not one line of ours"
  # A line a person reads: no control character but its end, a few hundred bytes at most.
  if LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/line.log"); then
    fail "$what: a control character reaches the terminal"
  fi
  [ "$(wc -c <"$work/line.log")" -le 400 ] || fail "$what: a line of $(wc -c <"$work/line.log") bytes"
done

# A file-size limit counts the Wayland picture's memory file: the saver cannot
# have its buffer and must say so, not die by SIGXFSZ (status 153).
if ! command -v sway >/dev/null; then
  [ -z "${CI:-}" ] || fail "no sway here (the sway package)"
  echo "SKIP: the file-size limit on Wayland needs sway"
elif ! start_private_sway "output HEADLESS-1 resolution 1280x720"; then
  fail "sway did not start"
else
  wayland_saver=$(sway_user_program "$saver")
  (ulimit -f 100 && as_sway_user "$wayland_saver" /s) >/dev/null 2>"$work/line.log" &
  saver_pid=$!
  wait_until "$patience_s" ended "$saver_pid" || fail "under ulimit -f the saver did not end"
  kill -9 "$saver_pid" 2>/dev/null || true
  status=0
  wait "$saver_pid" || status=$?
  saver_pid=""
  echo "ulimit -f 100 on Wayland: status $status: $(head -c 300 "$work/line.log")"
  [ "$status" -eq 1 ] || fail "under ulimit -f the saver ended with status $status"
  [ "$(wc -l <"$work/line.log")" -eq 1 ] && grep -q '^velmoraq: ' "$work/line.log" ||
    fail "under ulimit -f: not one line of ours"
fi

finish_run "launch faults end-to-end"
