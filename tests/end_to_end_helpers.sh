# shellcheck shell=bash
# Sourced by the end-to-end tests: counting failures, timing, and waiting for
# the program under test (its pid in saver_pid) to end. The caller sets
# failures=0 and saver_pid before using them.

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The tests run on loaded two-core machines and in a sanitizer build, where a
# program's start or end can take seconds. Nothing here may fail for that.
#
# What the tests wait to see (a server up, a first frame, a window, a screen
# that changes) is polled for, so a long limit costs nothing when it comes at
# once: it only decides how long a real failure takes to show.
patience_s=60
# How long the program may take to end once told to, by a key, a click, a
# motion, a signal or its host. A saver that ignores the request, or only acts
# on it once a pause or a game is over, or hangs on its way out, still fails:
# the pause after a game is 2 s, a game minutes, and a normal build ends in
# tens of ms.
end_limit_ms=5000

# Runs COMMAND... every 50 ms until it succeeds (status 0) or SECONDS have passed.
wait_until() {
  local seconds=$1 start
  shift
  start=$(now_ms)
  until "$@"; do
    [ $(($(now_ms) - start)) -lt $((seconds * 1000)) ] || return 1
    sleep 0.05
  done
}

# True once the process has ended (a child that ended stays a zombie until waited for).
ended() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

_first_frame_or_end() { grep -q first-frame "$2" || ended "$1"; }

# Waits for the program PID to report its first frame in LOG, as it does with
# VELMORAQ_STATS=1. Fails, showing the log, when no frame came or the program
# ended first.
await_first_frame() {
  local pid=$1 log=$2
  wait_until "$patience_s" _first_frame_or_end "$pid" "$log"
  grep -q first-frame "$log" && return 0
  cat "$log" >&2
  return 1
}

# Waits up to end_limit_ms from START (in ms, from now_ms) for the process PID
# to end; true when it did.
await_end() {
  local pid=$1 start=$2
  while ! ended "$pid" && [ $(($(now_ms) - start)) -lt "$end_limit_ms" ]; do sleep 0.005; done
  ended "$pid"
}

# Waits for the program (saver_pid) to end, as it must once told to; checks that
# it ended cleanly.
expect_end() {
  local what=$1 start=$2 status=0
  if ! await_end "$saver_pid" "$start"; then
    fail "$what did not end the program within $end_limit_ms ms"
    kill -9 "$saver_pid" 2>/dev/null || true
  fi
  wait "$saver_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: the program exited with status $status"
  saver_pid=""
  echo "$what: ended after $(($(now_ms) - start)) ms"
}

# Checks that the program PID has COUNT top-level windows (WM_CLASS velmoraq) and
# that each names its process and machine (_NET_WM_PID, WM_CLIENT_MACHINE), as a
# window manager reads them to offer killing a hung client and as
# `xdotool search --pid` and `wmctrl -lp` find a program's windows.
check_window_owner() {
  local what=$1 pid=$2 count=$3 machine windows window by_pid
  machine=$(uname -n)
  windows=$(xdotool search --class '^velmoraq$' 2>/dev/null | sort) || true
  [ "$(grep -c . <<<"$windows")" -eq "$count" ] ||
    fail "$what: $(grep -c . <<<"$windows") windows of class velmoraq, not $count"
  for window in $windows; do
    xprop -id "$window" _NET_WM_PID | grep -qxF "_NET_WM_PID(CARDINAL) = $pid" ||
      fail "$what: window $window: $(xprop -id "$window" _NET_WM_PID), not pid $pid"
    xprop -id "$window" WM_CLIENT_MACHINE | grep -qxF "WM_CLIENT_MACHINE(STRING) = \"$machine\"" ||
      fail "$what: window $window: $(xprop -id "$window" WM_CLIENT_MACHINE), not \"$machine\""
  done
  by_pid=$(xdotool search --pid "$pid" 2>/dev/null | sort) || true
  [ "$by_pid" = "$windows" ] || fail "$what: xdotool search --pid $pid finds '${by_pid//$'\n'/ }', not '${windows//$'\n'/ }'"
}
