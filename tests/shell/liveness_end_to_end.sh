#!/usr/bin/env bash
# The saver must never stay over the screen, nor running blind, whatever
# another program does to it, and must always obey SIGTERM. On private X
# servers, a table of cases, each a thing done to a running (or starting)
# program and the end it must come to:
# - another client destroys the saver window or a cover: status 0;
# - the X server is frozen (SIGSTOP) and SIGTERM comes: status 0 at once, with
#   shared memory, without it (xcb then sleeps in a write of its own), and in
#   hosted mode;
# - the host window is resized every 2 ms: SIGTERM still ends it at once, and
#   the host window going away ends it with a line that says so;
# - the launcher left SIGTERM blocked, or sent it before main ran: status 0;
# - another program holds the keyboard: one line and status 1, within seconds;
# - WAYLAND_DISPLAY names a socket that accepts and never answers: the saver
#   falls back to X11 (or ends with one line without DISPLAY), and SIGTERM
#   ends it meanwhile.
# Usage: liveness_end_to_end.sh path/to/velmoraq path/to/velmoraq-test-host
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq path/to/velmoraq-test-host" >&2
  exit 2
fi
saver=$(realpath "$1")
host=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
plain_xvfb=""
host_pid=""
silent_pid=""

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$here/../end_to_end_helpers.sh"
begin_run
kill_at_end host_pid silent_pid
# A server left stopped would never end.
# shellcheck disable=SC2016  # expanded at the end
at_end 'for pid in $plain_xvfb; do kill -CONT "$pid"; kill "$pid"; done 2>/dev/null'
take_saver_turn || exit 1
unset XSCREENSAVER_WINDOW

# A second server first, without MIT-SHM: pictures then go over the socket,
# which a frozen server stops reading. Then the main one, whose DISPLAY stays.
mkdir "$work/plain" "$work/main"
start_private_xvfb "$work/plain" 1024x768 -extension MIT-SHM || exit 1
plain_xvfb=$xvfb_pid
plain_display=$DISPLAY
start_private_xvfb "$work/main" 1024x768 || exit 1
main_display=$DISPLAY

# Starts the program with these arguments (after any command before it: env,
# a wrapper), its stderr in saver.log; returns once it has drawn its first frame.
start_saver() {
  : >"$work/saver.log"
  VELMORAQ_STATS=1 "$@" 2>"$work/saver.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/saver.log"
}

# Waits for the program to end within LIMIT_MS of START with STATUS; prints
# what happened. Kills it when it does not end.
expect_end_with() {
  local what=$1 start=$2 limit_ms=$3 expected=$4 status=0
  while ! ended "$saver_pid" && [ $(($(now_ms) - start)) -lt "$limit_ms" ]; do sleep 0.005; done
  if ! ended "$saver_pid"; then
    fail "$what: the program still runs $limit_ms ms later"
    kill -9 "$saver_pid" 2>/dev/null || true
  fi
  wait "$saver_pid" || status=$?
  saver_pid=""
  echo "$what: ended after $(($(now_ms) - start)) ms with status $status"
  [ "$status" -eq "$expected" ] || fail "$what: status $status, not $expected"
}

# Only lines of ours: the statistics and at most one of velmoraq's.
expect_lines() {
  local what=$1 expected=$2 ours
  ours=$(grep -c '^velmoraq: ' "$work/saver.log" || true)
  if [ "$ours" -ne "$expected" ]; then
    fail "$what: $ours line(s) of the program on stderr, not $expected"
    head -5 "$work/saver.log" >&2
  fi
}

saver_windows() { xdotool search --class '^velmoraq$' 2>/dev/null || true; }
form1() { xdotool search --name '^Form1$' 2>/dev/null | head -n 1; }
# The windows of ours over the other monitors.
covers() { saver_windows | grep -vx "$(form1)" || true; }
has_covers() { [ -n "$(covers)" ]; }

start_host() {
  # Emptied here, not by the redirection below: that one happens in the child,
  # after the wait may have read the last host's id.
  : >"$work/host.out"
  "$host" "$@" >"$work/host.out" &
  host_pid=$!
  wait_until "$patience_s" test -s "$work/host.out" || true
  host_window=$(head -n 1 "$work/host.out")
  [ -n "$host_window" ] || { fail "velmoraq-test-host $* printed no window id"; return 1; }
}

stop_host() {
  kill "$host_pid" 2>/dev/null || true
  wait "$host_pid" 2>/dev/null || true
  host_pid=""
}

# True while the program waits on the X server: in a poll(2) of xcb's own (a
# reply, or a write to a server that stopped reading), or in its own ppoll(2)
# with no time limit (a reply). Between frames it sleeps in a ppoll(2) with
# one. /proc/PID/syscall shows the call's number and arguments.
waits_on_server() {
  local call
  read -r -a call <"/proc/$saver_pid/syscall" 2>/dev/null || return 1
  [ "${call[0]}" = 7 ] || { [ "${call[0]}" = 271 ] && [ "${call[3]}" = 0x0 ]; }
}

# Freezes the server, waits until the program waits on it (it does at its
# next frame at the latest), sends SIGTERM, then lets the server go on.
term_while_frozen() {
  local what=$1 server=$2 start
  kill -STOP "$server"
  wait_until "$patience_s" waits_on_server || fail "$what: the program never waited on the frozen server"
  start=$(now_ms)
  kill -TERM "$saver_pid" || true
  expect_end_with "$what" "$start" "$end_limit_ms" 0
  kill -CONT "$server"
}

# A Unix socket that accepts every connection and never says a word; it
# writes a line to silent.log for each connection it takes.
start_silent_compositor() {
  python3 -c '
import socket, sys
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen(16)
held = []
while True:
    held.append(listener.accept())
    print("accepted", flush=True)
' "$work/silent" >"$work/silent.log" &
  silent_pid=$!
  wait_until "$patience_s" test -S "$work/silent" || fail "the silent socket was not made"
}

# Runs the program with SIGTERM blocked, as a launcher may leave it; with
# "pending", SIGTERM is sent before the program even starts.
blocked_term() {
  exec python3 -c '
import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM])
if sys.argv[1] == "pending":
    os.kill(os.getpid(), signal.SIGTERM)
os.execv(sys.argv[2], sys.argv[2:])
' "$@"
}

run_case() {
  local case=$1 start
  export DISPLAY=$main_display
  case $case in
    destroyed-window)
      # xdotool windowclose destroys the window, as a careless client would.
      start_saver "$saver" /s || return
      wait_until "$patience_s" test -n "$(form1)" || fail "$case: no Form1 window"
      start=$(now_ms)
      xdotool windowclose "$(form1)" || fail "$case: xdotool could not destroy Form1"
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      expect_lines "$case" 0
      ;;
    destroyed-cover)
      # Xvfb has one output; RandR 1.5 monitors split it, and the saver covers
      # the second half.
      xrandr --setmonitor left 512/135x768/203+0+0 none
      xrandr --setmonitor right 512/135x768/203+512+0 none
      start_saver "$saver" /s || return
      wait_until "$patience_s" has_covers || fail "$case: no cover over the second monitor"
      start=$(now_ms)
      xdotool windowclose "$(covers | head -n 1)" || fail "$case: xdotool could not destroy a cover"
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      expect_lines "$case" 0
      xrandr --delmonitor left
      xrandr --delmonitor right
      ;;
    frozen-server)
      start_saver "$saver" /s || return
      term_while_frozen "$case" "$xvfb_pid"
      ;;
    frozen-server-no-shm)
      # The moves drawn after the freeze fill the socket within seconds; then
      # xcb sleeps in a write of its own.
      export DISPLAY=$plain_display
      start_saver "$saver" /s || return
      term_while_frozen "$case" "$plain_xvfb"
      ;;
    frozen-server-hosted)
      start_saver "$saver" --root || return
      term_while_frozen "$case" "$xvfb_pid"
      ;;
    resize-storm-term)
      start_host 300x200 --resize-storm || return
      start_saver "$saver" -window-id "$host_window" || return
      # Let the storm pile up behind the saver first.
      sleep 1
      start=$(now_ms)
      kill -TERM "$saver_pid" || true
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      stop_host
      ;;
    resize-storm-host-gone)
      start_host 300x200 --resize-storm || return
      start_saver "$saver" -window-id "$host_window" || return
      # As above: the storm piles up behind the saver before its host goes.
      sleep 1
      start=$(now_ms)
      stop_host
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      expect_lines "$case" 1
      grep -q '^velmoraq: the window .* went away$' "$work/saver.log" ||
        fail "$case: no line saying that the window went away: $(head -c 300 "$work/saver.log")"
      ;;
    term-blocked-by-launcher)
      start_saver blocked_term later "$saver" /s || return
      start=$(now_ms)
      kill -TERM "$saver_pid" || true
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      ;;
    term-before-main)
      : >"$work/saver.log"
      blocked_term pending "$saver" /s 2>"$work/saver.log" &
      saver_pid=$!
      expect_end_with "$case" "$(now_ms)" "$((patience_s * 1000))" 0
      ;;
    keyboard-held)
      start_host 100x100 --grab-keyboard || return
      : >"$work/saver.log"
      "$saver" /s 2>"$work/saver.log" &
      saver_pid=$!
      expect_end_with "$case" "$(now_ms)" "$((patience_s * 1000))" 1
      expect_lines "$case" 1
      grep -q 'keyboard' "$work/saver.log" || fail "$case: the line does not name the keyboard"
      stop_host
      ;;
    silent-compositor-x11)
      start_silent_compositor
      # Falls back once the first answer is overdue (seconds), then plays.
      start_saver env WAYLAND_DISPLAY="$work/silent" "$saver" /s || return
      wait_until "$patience_s" test -n "$(form1)" || fail "$case: no Form1 window on X11"
      start=$(now_ms)
      xdotool key a
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      ;;
    silent-compositor-alone)
      : >"$work/saver.log"
      env -u DISPLAY WAYLAND_DISPLAY="$work/silent" "$saver" /s 2>"$work/saver.log" &
      saver_pid=$!
      expect_end_with "$case" "$(now_ms)" "$((patience_s * 1000))" 1
      expect_lines "$case" 1
      ;;
    silent-compositor-term)
      : >"$work/saver.log"
      local connections
      connections=$(wc -l <"$work/silent.log")
      WAYLAND_DISPLAY="$work/silent" "$saver" /s 2>"$work/saver.log" &
      saver_pid=$!
      # Once it has connected, the program waits for the first answer.
      connected() { [ "$(wc -l <"$work/silent.log")" -gt "$connections" ]; }
      wait_until "$patience_s" connected || fail "$case: the program never connected to the socket"
      start=$(now_ms)
      kill -TERM "$saver_pid" || true
      expect_end_with "$case" "$start" "$end_limit_ms" 0
      kill "$silent_pid" 2>/dev/null || true
      wait "$silent_pid" 2>/dev/null || true
      silent_pid=""
      ;;
    *)
      fail "no case $case"
      ;;
  esac
}

while read -r case; do
  [ -n "$case" ] || continue
  # Run as a condition, so one command that fails inside ends only its case.
  run_case "$case" || fail "$case: the case could not run to its end"
  # A case that failed half-way leaves nothing running for the next one.
  if [ -n "$saver_pid" ]; then
    kill -9 "$saver_pid" 2>/dev/null || true
    wait "$saver_pid" 2>/dev/null || true
    saver_pid=""
  fi
  [ -z "$host_pid" ] || stop_host
done <<'EOF'
destroyed-window
destroyed-cover
frozen-server
frozen-server-no-shm
frozen-server-hosted
resize-storm-term
resize-storm-host-gone
term-blocked-by-launcher
term-before-main
keyboard-held
silent-compositor-x11
silent-compositor-alone
silent-compositor-term
EOF

finish_run "liveness end-to-end"
