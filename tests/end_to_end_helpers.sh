# shellcheck shell=bash
# Sourced by the end-to-end tests and the benchmarks: their work folder and
# clean-up (begin_run), the turn they take (take_saver_turn), the private
# servers (start_private_xvfb, start_private_xorg, start_private_sway,
# start_private_xscreensaver, start_private_wine), counting failures, timing,
# waiting for the saver (its pid in saver_pid) to draw, to hold the input and
# to end, what it reports of itself with VELMORAQ_STATS=1, and the board grid
# in a hosted saver's window. A script that does not call begin_run sets
# failures=0 and saver_pid before using them.

_harness_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tools" && pwd)
# shellcheck source=saver-turn.sh
source "$_harness_tools/saver-turn.sh"
# shellcheck source=private-xvfb.sh
source "$_harness_tools/private-xvfb.sh"
# shellcheck source=private-xorg.sh
source "$_harness_tools/private-xorg.sh"
# shellcheck source=private-sway.sh
source "$_harness_tools/private-sway.sh"
# shellcheck source=private-xscreensaver.sh
source "$_harness_tools/private-xscreensaver.sh"
# shellcheck source=private-wine.sh
source "$_harness_tools/private-wine.sh"

# begin_run makes the work folder (work), sets failures=0, empties saver_pid,
# xvfb_pid and xorg_pid, and has end_run clean up on exit, however the script
# ends: it kills the saver (saver_pid) and every pid held by the variables
# named to kill_at_end, runs the commands given to at_end (the last first),
# stops the private xscreensaver and sway if they run, ends the X servers in
# xvfb_pid and xorg_pid, and removes the work folder. Variables are read at
# the end, so one may change its pid, or hold several, meanwhile; an array is
# named as 'name[@]'.
_harness_kill=()
_harness_at_end=()
kill_at_end() { _harness_kill+=("$@"); }
at_end() { _harness_at_end+=("$*"); }

begin_run() {
  work=$(mktemp -d)
  failures=0
  saver_pid=""
  xvfb_pid=""
  xorg_pid=""
  trap end_run EXIT
}

end_run() {
  local name pid i
  for pid in ${saver_pid:-}; do kill -9 "$pid" 2>/dev/null || true; done
  for name in "${_harness_kill[@]}"; do
    for pid in ${!name:-}; do kill -9 "$pid" 2>/dev/null || true; done
  done
  for ((i = ${#_harness_at_end[@]} - 1; i >= 0; i--)); do eval "${_harness_at_end[i]}" || true; done
  stop_private_xscreensaver
  stop_private_sway
  # A server that a test left stopped would never end.
  for pid in ${xvfb_pid:-} ${xorg_pid:-}; do kill -CONT "$pid" 2>/dev/null && kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -z "${work:-}" ] || rm -rf "$work"
}

# Ends the script: status 1, with the count, when a check failed.
finish_run() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
  fi
  echo "$1: all checks passed"
}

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

# Ends the script over a tool or host that is missing here: a failure in CI,
# which installs all of them, else a skip (status 77, which the tests' CMake
# files name as one).
skip_or_fail() {
  if [ -n "${CI:-}" ]; then
    echo "$*" >&2
    exit 1
  fi
  echo "SKIP: $*" >&2
  exit 77
}

# Prints "marked board black total" pixel counts of a picture FILE, or of a
# REGION (WxH+X+Y) of it: marked are the pixels of the colour R,G,B, which
# shows where nothing covers the screen; board those of the game colour
# RGB(255, 255, 100 to 254); black the rest of a covered screen.
# Usage: screen_colours FILE R,G,B [REGION]
screen_colours() {
  local crop=()
  [ -z "${3:-}" ] || crop=(-crop "$3" +repage)
  convert "$1" "${crop[@]}" -alpha off -depth 8 -format %c histogram:info:- |
    awk -v marked="$2" '
      BEGIN { split(marked, m, ",") }
      # "   count: (r,g,b) #RRGGBB name": the first four numbers.
      { gsub(/[^0-9]+/, " "); n = $1; r = $2; g = $3; b = $4; total += n
        if (r == m[1] && g == m[2] && b == m[3]) shown += n
        if (r == 255 && g == 255 && b >= 100 && b <= 254) board += n
        if (r == 0 && g == 0 && b == 0) black += n }
      END { print shown + 0, board + 0, black + 0, total + 0 }'
}

# The board grid of a screenshot: its ten lines each way are the longest
# straight runs of the game colour. Scaling down blends them with the black
# around them, so a pixel counts by its hue: red and green equal, blue from 0.3
# of them to all. Rows (columns) whose longest run is near the longest of all
# hold a line; next to each other they are one line, blended over two pixels.
# Prints the lines across and down, the centres of the outer ones (top,
# bottom, left, right) and the shortest run of the four outer lines.
find_grid() {
  local width
  width=$(identify -format %w "$1")
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 | awk -v w="$width" '
    function outer_lines(runs, count,   i, best, on, inside, first, run) {
      best = 0
      for (i = 0; i < count; i++) if (runs[i] > best) best = runs[i]
      found = low = high = low_run = high_run = 0
      inside = 0
      for (i = 0; i <= count; i++) {
        on = i < count && best >= 20 && runs[i] >= 0.8 * best
        if (on && !inside) { first = i; run = 0; inside = 1 }
        if (on && runs[i] > run) run = runs[i]
        if (!on && inside) {
          found++
          if (found == 1) { low = (first + i - 1) / 2; low_run = run }
          high = (first + i - 1) / 2
          high_run = run
          inside = 0
        }
      }
    }
    { x = n % w; y = int(n / w); n++
      lit = $1 >= 24 && $1 - $2 <= 3 && $2 - $1 <= 3 && $3 <= $1 && 10 * $3 >= 3 * $1
      if (x == 0) run = 0
      run = lit ? run + 1 : 0
      if (run > across[y]) across[y] = run
      down_run[x] = lit ? down_run[x] + 1 : 0
      if (down_run[x] > down[x]) down[x] = down_run[x] }
    END {
      outer_lines(across, n / w); rows = found; top = low; bottom = high; shortest = low_run
      if (high_run < shortest) shortest = high_run
      outer_lines(down, w); left = low; right = high
      if (low_run < shortest) shortest = low_run
      if (high_run < shortest) shortest = high_run
      print rows, found, top, bottom, left, right, shortest + 0 }'
}

# Checks that the whole grid is in a screenshot of a WIDTHxHEIGHT window, its
# side the 270 pixels of the layout scaled as a window of that size scales the
# 700 x 550 region (never up), within TOLERANCE pixels. A grid the window's edge
# cuts shows fewer than ten lines one way and shorter outer lines the other, so
# all ten each way at full length put its four corners inside the window.
check_grid() {
  local what=$1 shot=$2 width=$3 height=$4 tolerance=$5 expected rows columns top bottom left right shortest across down
  expected=$(awk -v w="$width" -v h="$height" 'BEGIN { s = 1; if (w / 700 < s) s = w / 700; if (h / 550 < s) s = h / 550; print 270 * s }')
  read -r rows columns top bottom left right shortest < <(find_grid "$shot")
  echo "$what: grid of $rows x $columns lines, corners ($left, $top) to ($right, $bottom), shortest outer line $shortest px; side expected $expected"
  if [ "$rows" -ne 10 ] || [ "$columns" -ne 10 ]; then
    fail "$what: found $rows lines across and $columns down instead of 10 each"
    return
  fi
  read -r across down < <(awk -v t="$top" -v b="$bottom" -v l="$left" -v r="$right" 'BEGIN { print r - l, b - t }')
  awk -v a="$across" -v d="$down" -v e="$expected" -v t="$tolerance" \
      'BEGIN { exit !((a - e) ^ 2 <= t * t && (d - e) ^ 2 <= t * t) }' ||
    fail "$what: the grid is $across x $down px, not $expected +- $tolerance"
  awk -v s="$shortest" -v e="$expected" -v t="$tolerance" 'BEGIN { exit !(s >= e - t) }' ||
    fail "$what: an outer grid line is cut short ($shortest px)"
}

# The first frame is on its way to the X server when the program reports it:
# true once a screenshot of WINDOW, kept in FILE, shows the grid's ten lines
# each way.
shows_grid() {
  local rows columns
  import -window "$1" "$2"
  read -r rows columns _ < <(find_grid "$2")
  [ "$rows" -eq 10 ] && [ "$columns" -eq 10 ]
}

# True while PID runs PROGRAM. A daemon's child shows the daemon's own program
# until it has exec'd, so a check of what a daemon started waits for this.
runs_program() { [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$2" ]; }

# True once the process has ended (a child that ended stays a zombie until waited for).
ended() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

_stats_line_or_end() { grep -q "$1" "$3" || ended "$2"; }

# Waits for the program PID to report WHAT (first-frame, holds-input) in LOG,
# as it does with VELMORAQ_STATS=1. Fails, showing the log, when the line did
# not come or the program ended first.
_await_stats_line() {
  local what=$1 pid=$2 log=$3
  wait_until "$patience_s" _stats_line_or_end "$what" "$pid" "$log"
  grep -q "$what" "$log" && return 0
  cat "$log" >&2
  return 1
}
_first_frame_or_end() { _stats_line_or_end first-frame "$1" "$2"; }

# Waits for the first frame of the program PID in LOG.
await_first_frame() { _await_stats_line first-frame "$1" "$2"; }

# Waits until the saver PID says in LOG that it holds the keyboard and the
# pointer (on X11 both grabs, through Xwayland the focus too; on Wayland the
# keyboard focus), so that a key sent from now on reaches it and no other
# window.
await_holds_input() { _await_stats_line holds-input "$1" "$2"; }

# Waits until the saver PID has had a pointer report (the first one it takes
# for where the pointer rests), as it says in LOG.
await_pointer_seen() { _await_stats_line pointer-seen "$1" "$2"; }

# True once the saver PID has shown two new pictures since the call, that is
# once what COMMAND... prints of the screen (a checksum, say) has changed twice;
# false when the saver ends first or patience_s passes. An input sent, or a
# signal, before the call is in the saver's hands by then, and a saver that it
# stopped would draw no picture after the one under way: this is how a test
# sees that something did not end the saver, where a pause would only guess
# how long a loaded machine takes to show that it did.
_plays_on_seen=""
_next_picture() {
  local pid=$1 now
  shift
  ended "$pid" && return 0
  now=$("$@") || return 1
  [ "$now" != "$_plays_on_seen" ] && _plays_on_seen=$now
}
plays_on() {
  local pid=$1 changes=0
  shift
  _plays_on_seen=$("$@") || return 1
  while [ "$changes" -lt 2 ]; do
    wait_until "$patience_s" _next_picture "$pid" "$@" || return 1
    ended "$pid" && return 1
    changes=$((changes + 1))
  done
}

# Through Xwayland: waits until the saver PID says in LOG, for the Nth time,
# that it holds the input. The compositor sends an X window its input only once
# it has drawn it and looked again for the window under the pointer. That
# mostly comes by itself; where a resting pointer does not bring it,
# quarter-pixel moves do (no move to the saver: X sees whole pixels), made with
# the caller's `input MOVE DX DY`. They go to and fro, so that they add up to
# no whole pixel.
await_hand_over() {
  local log=$1 pid=$2 n=$3 move=$4 sign=""
  # shellcheck disable=SC2317  # called through wait_until
  holds() { [ "$(grep -c 'velmoraq-stats: holds-input' "$log")" -ge "$n" ]; }
  # shellcheck disable=SC2317
  nudged_and_holds() {
    holds && return 0
    ended "$pid" && return 1
    input "$move" "${sign}0.25" 0
    if [ -z "$sign" ]; then sign=-; else sign=""; fi
    wait_until 1 holds
  }
  wait_until 3 holds || wait_until "$patience_s" nudged_and_holds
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

# What the benchmarks measure: the clock in ns, a process's CPU time from
# /proc, and what the saver reports with VELMORAQ_STATS=1: its first frame,
# and at its end the frames it showed.
now_ns() { date +%s%N; }
# User plus system time the process (all its threads) has used, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# shellcheck disable=SC2034  # read by the scripts that source this
hz=$(getconf CLK_TCK)

# Waits up to SECONDS for the first-frame line in LOG while PID runs; prints
# when that frame was drawn, in nanoseconds since the epoch, or nothing.
first_frame_ns() {
  local log=$1 pid=$2 seconds=$3
  wait_until "$seconds" _stats_line_or_end first-frame "$pid" "$log" || true
  sed -n 's/.*first-frame-unix-ns=\([0-9]*\).*/\1/p' "$log"
}

# Prints the frames the saver showed and the seconds from its first frame to its
# end, from its last words in LOG.
frames_shown() {
  echo "$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$1") $(sed -n 's/.*seconds-since-first-frame=\([0-9.]*\).*/\1/p' "$1")"
}

# The most the process has held in memory so far (VmHWM), in KiB.
peak_rss_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# The X server the benchmarks start stands for a desktop, whose screen has been
# drawn before any saver starts. A fresh Xvfb has never touched its frame
# buffer, and it would charge the first full-screen paint, about 40 ms of page
# faults in the server, to whichever program is first. Call draw_desktop once
# the server is up (start_private_xvfb keeps it from resetting, which would
# drop what was drawn).
draw_desktop() { xsetroot -solid '#2e4a62'; }
