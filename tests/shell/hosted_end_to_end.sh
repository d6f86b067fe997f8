#!/usr/bin/env bash
# Runs the real program in windows it did not make, on a private X server: as
# the hack of the real xscreensaver daemon (--root), as xsecurelock's saver
# (-root, the window in decimal), in a preview-sized window
# (-window-id) where the whole board shows scaled down, in one born 1x1 and
# grown as a toolkit lays it out, in a large one at full size, and on the root
# window. Bad or missing window ids end it at once with
# one line and no window of its own; SIGTERM ends it with status 0.
# Usage: hosted_end_to_end.sh path/to/velmoraq path/to/velmoraq-test-host
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $(basename "$0") path/to/velmoraq path/to/velmoraq-test-host" >&2
  exit 2
fi
saver=$(realpath "$1")
host=$(realpath "$2")
top=$(cd "$(dirname "$0")/../.." && pwd)
hosted_pid=""
host_pid=""
xev_pid=""
locker_pid=""

# The run's work folder and clean-up, the private servers, the waits and the
# limits.
source "$(dirname "$0")/../end_to_end_helpers.sh"
begin_run
kill_at_end hosted_pid host_pid xev_pid locker_pid

if [ "$(id -u)" -eq 0 ] && ! id -u nobody >/dev/null 2>&1; then
  echo "SKIP: no user nobody to run the xscreensaver daemon as" >&2
  exit 77
fi
unset XSCREENSAVER_WINDOW
start_private_xvfb "$work" 1024x768 || exit 1

# Live processes of our program on our display, whoever runs them.
our_processes() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$saver" ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" || continue
    ended "${proc#/proc/}" || echo "${proc#/proc/}"
  done
}

# Pixels of a screenshot in the game colour, RGB(255, 255, 100 to 254), black, and all.
count_pixels() {
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 | awk '
    { total++
      if ($1 == 255 && $2 == 255 && $3 >= 100 && $3 <= 254) board++
      if ($1 + $2 + $3 == 0) black++ }
    END { print board + 0, black + 0, total + 0 }'
}

# Starts velmoraq-test-host with a window of this size (and its other
# arguments); sets host_window to its id.
start_host() {
  # Emptied here, not by the redirection below: that one happens in the child,
  # after the wait may have read the last host's id.
  : >"$work/host.out"
  "$host" "$@" >"$work/host.out" &
  host_pid=$!
  wait_until "$patience_s" test -s "$work/host.out" || true
  host_window=$(head -n 1 "$work/host.out")
  [ -n "$host_window" ] || { fail "velmoraq-test-host $1 printed no window id"; return 1; }
}

stop_host() {
  kill "$host_pid"
  wait "$host_pid" || fail "velmoraq-test-host did not end cleanly"
  host_pid=""
}

# Starts the program with these arguments and returns once it reports its first frame.
start_hosted() {
  : >"$work/hosted.log"
  VELMORAQ_STATS=1 "$saver" "$@" 2>"$work/hosted.log" &
  hosted_pid=$!
  await_first_frame "$hosted_pid" "$work/hosted.log"
}

# SIGTERM must end the hosted program at once, with status 0.
stop_hosted() {
  local what=$1 start status=0
  start=$(now_ms)
  kill -TERM "$hosted_pid"
  if ! await_end "$hosted_pid" "$start"; then
    fail "$what: SIGTERM did not end the program within $end_limit_ms ms"
    kill -9 "$hosted_pid" 2>/dev/null || true
  fi
  wait "$hosted_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: SIGTERM ended the program with status $status"
  hosted_pid=""
  echo "$what: SIGTERM ended it after $(($(now_ms) - start)) ms"
}

# Records the windows mapped as children of the root from now on, that is new
# top-level windows; returns once the recorder listens.
watch_top_level_maps() {
  : >"$work/maps.log"
  xev -root -event substructure -event property >"$work/maps.log" 2>&1 &
  xev_pid=$!
  xev_listens() {
    xprop -root -f _VELMORAQ_TEST_SYNC 32c -set _VELMORAQ_TEST_SYNC 1
    grep -q PropertyNotify "$work/maps.log"
  }
  wait_until "$patience_s" xev_listens || fail "xev did not start listening"
}

top_level_maps() {
  kill "$xev_pid"
  wait "$xev_pid" 2>/dev/null || true
  xev_pid=""
  grep -c '^MapNotify' "$work/maps.log" || true
}

window_named_form1() { xwininfo -root -tree | grep -q '"Form1"'; }

# Under the daemon: it runs our program, which draws the board on the daemon's
# window (no window of its own) and ends with the blanking.
start_private_xscreensaver "$work" "$saver --root" || exit 1
daemon=$xscreensaver_pid
if activate_private_xscreensaver; then
  hack=$(private_xscreensaver_hack_pids | head -n 1)
  wait_until "$patience_s" runs_program "$hack" "$saver" ||
    fail "the daemon runs $(readlink "/proc/$hack/exe") instead of $saver"
  board_under_daemon() {
    import -window root "$work/daemon.png"
    read -r board black total < <(count_pixels "$work/daemon.png")
    [ "$board" -ge 2000 ]
  }
  board=0 black=0 total=0
  wait_until "$patience_s" board_under_daemon || true
  echo "under xscreensaver: $board pixels in the game colour, $black black, of $total"
  [ "$board" -ge 2000 ] || fail "under xscreensaver the screen shows no board ($board pixels in the game colour)"
  [ $((black * 2)) -gt "$total" ] || fail "under xscreensaver the screen is not mostly black"
  window_named_form1 && fail "under xscreensaver the program made a saver window of its own"

  start=$(now_ms)
  deactivate_private_xscreensaver
  await_end "$hack" "$start" || fail "the hack still runs $end_limit_ms ms after the daemon unblanked"
  echo "under xscreensaver: the hack ended $(($(now_ms) - start)) ms after the unblanking"
else
  fail "the daemon started no hack"
fi
stop_private_xscreensaver
ended "$daemon" || fail "the xscreensaver daemon did not stop"
left=$(our_processes)
[ -z "$left" ] || fail "processes of our program left after the daemon: $left"

# Under xsecurelock, which runs the saver once per monitor through its
# saver_multiplex, as `saver -root` with the window in XSCREENSAVER_WINDOW in
# decimal, and ends it with SIGTERM to the saver's process group. Unlocking
# needs a password, so the locker itself is ended with SIGTERM, which it passes
# on to its saver that way; its window goes at the same moment, and either ends
# the saver. The saver's stderr is the locker's, where VELMORAQ_STATS reports
# the first frame.
: >"$work/locker.log"
XSECURELOCK_SAVER=$saver VELMORAQ_STATS=1 xsecurelock 2>"$work/locker.log" &
locker_pid=$!
if await_first_frame "$locker_pid" "$work/locker.log"; then
  locked_saver=$(our_processes | head -n 1)
  [ -n "$locked_saver" ] || fail "under xsecurelock the saver reported a frame, but no process of it is found"
  echo "under xsecurelock: $(tr '\0' ' ' <"/proc/$locked_saver/cmdline")," \
    "$(tr '\0' '\n' <"/proc/$locked_saver/environ" | grep '^XSCREENSAVER_WINDOW=')"
  board_under_locker() {
    import -window root "$work/locker.png"
    read -r board black total < <(count_pixels "$work/locker.png")
    [ "$board" -ge 2000 ]
  }
  board=0 black=0 total=0
  wait_until "$patience_s" board_under_locker || true
  echo "under xsecurelock: $board pixels in the game colour, $black black, of $total"
  [ "$board" -ge 2000 ] || fail "under xsecurelock the screen shows no board ($board pixels in the game colour)"
  window_named_form1 && fail "under xsecurelock the program made a saver window of its own"

  start=$(now_ms)
  kill -TERM "$locker_pid"
  await_end "$locked_saver" "$start" ||
    fail "the saver still runs $end_limit_ms ms after xsecurelock was told to end"
  echo "under xsecurelock: the saver ended $(($(now_ms) - start)) ms after SIGTERM to xsecurelock"
else
  fail "under xsecurelock the saver drew no frame"
fi
kill "$locker_pid" 2>/dev/null || true
wait "$locker_pid" 2>/dev/null || true
locker_pid=""
left=$(our_processes)
[ -z "$left" ] || fail "processes of our program left after xsecurelock: $left"

# A preview pane of 300 x 200: the whole board, scaled down, in that window,
# and no top-level window of the program's own. The decimal id, single dash.
start_host 300x200
watch_top_level_maps
if start_hosted -window-id "$host_window"; then
  wait_until "$patience_s" shows_grid "$host_window" "$work/preview.png" || true
  check_grid "preview 300x200" "$work/preview.png" 300 200 3
  stop_hosted "preview"
else
  fail "in a 300x200 window the program drew no frame"
fi
maps=$(top_level_maps)
[ "$maps" -eq 0 ] || fail "in a preview the program mapped $maps top-level window(s) of its own"
stop_host

# A preview that its toolkit makes 1x1 and lays out only after starting the
# saver in it, as MATE's preferences do: grown to 480x300 once the program
# watches it, it shows the whole board at that size, not one pixel. A game
# drawn at 1x1 would give way to one of the new size when it ends, which may
# come before the grid is looked for: the size the first picture was drawn at
# is what the program reports.
start_host 1x1 --grow-to 480x300
if start_hosted -window-id "$host_window"; then
  first_size=$(sed -n 's/^velmoraq-stats: picture-size=//p' "$work/hosted.log" | head -n 1)
  [ "$first_size" = 480x300 ] || fail "the grown preview's first picture is ${first_size:-of no size}, not 480x300"
  wait_until "$patience_s" shows_grid "$host_window" "$work/grown.png" || true
  read -r board _ < <(count_pixels "$work/grown.png")
  echo "preview born 1x1, grown to 480x300: $board pixels in the game colour"
  [ "$board" -ge 1000 ] || fail "the grown preview shows $board pixels in the game colour"
  check_grid "preview grown to 480x300" "$work/grown.png" 480 300 3
  stop_hosted "grown preview"
else
  fail "in a window born 1x1 and grown the program drew no frame"
fi
stop_host

# A window that stays 1x1 gets no picture while the program waits for it to
# grow, and SIGTERM still ends it at once, with status 0.
start_host 1x1
: >"$work/hosted.log"
VELMORAQ_STATS=1 "$saver" -window-id "$host_window" 2>"$work/hosted.log" &
hosted_pid=$!
watches_host() { xwininfo -events -id "$host_window" | sed -n '/Someone wants/,/propagate/p' | grep -q Exposure; }
wait_until "$patience_s" watches_host || fail "the program never watched the 1x1 window"
stop_hosted "window kept 1x1"
grep -q first-frame "$work/hosted.log" && fail "in a window kept 1x1 the program drew a picture"
stop_host

# A window larger than the layout region: the board at full size. The hex id,
# double dash.
start_host 1024x768
if start_hosted --window-id "$(printf '0x%x' "$host_window")"; then
  wait_until "$patience_s" shows_grid "$host_window" "$work/large.png" || true
  check_grid "window 1024x768" "$work/large.png" 1024 768 1
  stop_hosted "window 1024x768"
else
  fail "in a 1024x768 window the program drew no frame"
fi
stop_host

# --root with no XSCREENSAVER_WINDOW draws on the root window itself.
if start_hosted --root; then
  root_shows_board() {
    import -window root "$work/root.png"
    read -r board black total < <(count_pixels "$work/root.png")
    [ "$board" -ge 2000 ]
  }
  wait_until "$patience_s" root_shows_board || true
  echo "root window: $board pixels in the game colour, $black black, of $total"
  [ "$board" -ge 2000 ] || fail "on the root window the program shows no board ($board pixels in the game colour)"
  window_named_form1 && fail "with --root the program made a saver window of its own"
  stop_hosted "root window"
else
  fail "with --root the program drew no frame on the root window"
fi

# Bad or missing ids, and ids naming no window: one line on stderr and the
# status at once (2: not an id, 1: no such window), and no window mapped. One
# left running would run on until `timeout` ends it.
watch_top_level_maps
while IFS='|' read -r expected environment arguments; do
  what="${environment:+$environment }velmoraq $arguments"
  status=0
  # shellcheck disable=SC2086 # the arguments are split on purpose
  env $environment timeout "$patience_s" "$saver" $arguments </dev/null 2>"$work/bad.err" || status=$?
  lines=$(grep -c '' "$work/bad.err" || true)
  echo "$what: status $status: $(head -n 1 "$work/bad.err")"
  [ "$status" -eq "$expected" ] || fail "$what: exit status $status, not $expected (124: still running)"
  [ "$lines" -eq 1 ] || { fail "$what: $lines lines on stderr, not one"; cat "$work/bad.err" >&2; }
done <<'EOF'
2||-window-id
2||-window-id zz
2||-window-id 0
1||-window-id 0x1
2|XSCREENSAVER_WINDOW=garbage|/s
EOF
maps=$(top_level_maps)
[ "$maps" -eq 0 ] || fail "bad ids: the program mapped $maps top-level window(s)"
window_named_form1 && fail "bad ids: a saver window is left"

finish_run "hosted end-to-end"
