#!/usr/bin/env bash
# Runs the real program on a private KWin (KDE Plasma's compositor, headless:
# --virtual) with two outputs, each with a native Wayland window on it that
# logs every key it gets (weston-eventdemo) and shows a red square wherever
# nothing covers it. The saver draws the board on the first output and black
# on the other, over both windows, with the pointer hidden; a key (a table of
# them), a click and a motion each end it with status 0 (a first motion report
# alone does not), and no key pressed while it runs reaches a window beneath;
# SIGTERM ends it through its unload steps; swayidle starts it. The dialog
# and the message box open in their own frame, with only a close box (KWin
# draws no frame of its own around them), and their close box ends the
# program. At output scale 2 the grid's squares are 60 device pixels and the
# glyphs drawn at that density, and KWin going away ends the saver with one
# line and status 1. KWin logs no warning about any of them.
#
# Input comes from velmoraq-test-input through KWin's fake input, screenshots
# through KWin's ScreenShot2 D-Bus service (kwin_screenshot.py). With
# VELMORAQ_TEST_SHOTS=DIR the screenshots are kept there as PNG files.
# Usage: kwin_end_to_end.sh path/to/velmoraq path/to/velmoraq-test-input
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq path/to/velmoraq-test-input" >&2
  exit 2
fi
here=$(dirname "$(realpath "$0")")
home=""
kwin_pid=""
input_pid=""
pids=()

# The run's work folder and clean-up, the turn lock, the limits and the waits;
# check_scale_2 and check_frame.
source "$here/../end_to_end_helpers.sh"
begin_run
source "$here/screen_checks.sh"
kill_at_end 'pids[@]' kwin_pid input_pid
# shellcheck disable=SC2016  # expanded at the end
at_end '[ -z "$home" ] || rm -rf "$home"'
# Closing its input ends the input tool's hold on the seat first.
at_end 'exec 8>&-'

# CI installs them, so there a missing one is a failure, not a reason to skip.
for tool in kwin_wayland dbus-daemon weston-eventdemo swayidle convert compare; do
  command -v "$tool" >/dev/null || skip_or_fail "no $tool here"
done
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip_or_fail "no python3-dbus here"

take_saver_turn || exit 1

# KWin runs as nobody when we are root, as sway and Mutter do, in a home and a
# private runtime directory of that user's. The test's clients run as the same
# user: KWin offers fake input only to a client whose program it can read in
# /proc. Debian's kwin_wayland carries a file capability that a process
# without it cannot gain here (exec fails with EPERM): a plain copy runs.
user=()
[ "$(id -u)" -ne 0 ] || user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
home=$(mktemp -d)
chmod 755 "$home"
mkdir -m 700 "$home/runtime"
install -m 755 "$(command -v kwin_wayland)" "$(realpath "$1")" "$(realpath "$2")" "$here/kwin_screenshot.py" "$home/"
[ ${#user[@]} -eq 0 ] || chown -R 65534:65534 "$home"
runtime=$home/runtime
keep=()
for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [ -z "${!name:-}" ] || keep+=("$name=${!name}")
done
session=(HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime"
  DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" WAYLAND_DISPLAY=wayland-velmoraq "${keep[@]}")
# In the background, $! is the command's own pid.
as_user() { exec "${user[@]}" env -i "${session[@]}" "$@"; }

as_user dbus-daemon --session --address="unix:path=$runtime/bus" --nofork >"$home/dbus.log" 2>&1 &
pids+=($!)
wait_until "$patience_s" test -S "$runtime/bus" || { echo "no session bus" >&2; exit 1; }

# Takes a screenshot of output NAME (Virtual-0, Virtual-1), or of an area
# X,Y,WIDTH,HEIGHT of the layout, into FILE; with --no-pointer first, without
# the pointer. A call made as KWin starts may never be answered: each call has
# its own limit, and the waits try again.
shoot() {
  local flags=()
  [ "$1" != --no-pointer ] || { flags=("$1"); shift; }
  (as_user timeout 20 /usr/bin/python3 "$home/kwin_screenshot.py" "${flags[@]}" "$1" -) >"$2" 2>>"$work/shots.log" ||
    return 1
  [ -z "${VELMORAQ_TEST_SHOTS:-}" ] || convert "$2" "$VELMORAQ_TEST_SHOTS/$3.png"
}

# Starts KWin at output scale SCALE with COUNT outputs of 1920 x 1080 logical
# pixels side by side, and velmoraq-test-input on it, holding fake input until
# its input (file descriptor 8) closes; returns once both answer.
start_kwin() {
  local scale=$1 count=$2
  : >"$work/input.out"
  as_user KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 \
    "$home/kwin_wayland" --virtual --width 1920 --height 1080 --scale "$scale" --output-count "$count" \
    --socket wayland-velmoraq --no-lockscreen --no-global-shortcuts --no-kactivities >>"$home/kwin.log" 2>&1 &
  kwin_pid=$!
  up_or_gone() { ended "$kwin_pid" || shoot Virtual-0 "$work/up.ppm" up; }
  if ! wait_until "$patience_s" up_or_gone || ended "$kwin_pid"; then
    cat "$home/kwin.log" "$work/shots.log" >&2
    echo "KWin did not start, or takes no screenshots" >&2
    return 1
  fi
  rm -f "$work/input.fifo"
  mkfifo "$work/input.fifo"
  as_user "$home/velmoraq-test-input" <"$work/input.fifo" >"$work/input.out" 2>"$work/input.err" &
  input_pid=$!
  exec 8>"$work/input.fifo"
  wait_until "$patience_s" grep -q '^ready$' "$work/input.out" || { cat "$work/input.err" >&2; return 1; }
}

# Ends KWin and the input tool, as kill -TERM does.
stop_kwin() {
  exec 8>&-
  kill "$kwin_pid" 2>/dev/null || true
  wait "$kwin_pid" "$input_pid" 2>/dev/null || true
  kwin_pid=""
  input_pid=""
}

# Sends one command to velmoraq-test-input and returns once KWin has taken it.
input() {
  local before
  before=$(grep -c '^ok$' "$work/input.out" || true)
  echo "$*" >&8
  input_done() { [ "$(grep -c '^ok$' "$work/input.out")" -gt "$before" ]; }
  wait_until "$patience_s" input_done || { cat "$work/input.err" >&2; fail "velmoraq-test-input did not do '$*'"; }
}

# Prints "uncovered board black total" pixel counts of a screenshot: the red
# of weston-eventdemo's square shows where a window beneath is not covered.
colours() { screen_colours "$1" 255,0,0; }

# The middle of each output, where the window beneath shows its red square
# (the board may lie anywhere on the output): a small screenshot, quick to
# take and to look at while waiting.
middle=("760,390,400,300" "2680,390,400,300")

# True once the middle of output N (0, 1) is covered, mostly in black: the
# saver's surface is mapped there, and KWin gives it the keyboard as it maps.
covered() {
  local uncovered black total
  shoot "${middle[$1]}" "$work/middle.ppm" "wait-$1" || return 1
  read -r uncovered _ black total < <(colours "$work/middle.ppm")
  [ "$uncovered" -eq 0 ] && [ $((black * 2)) -gt "$total" ]
}

# A checksum of the first output's picture, which changes with each move the
# board shows there.
board_sum() { shoot --no-pointer Virtual-0 "$work/sum.ppm" sum && md5sum <"$work/sum.ppm"; }

# Checks the last screenshot of an output: covered, and showing the board on
# a mostly black ground, or all black.
check_output() {
  local what=$1 shot=$2 expected=$3 uncovered board black total
  read -r uncovered board black total < <(colours "$shot")
  echo "$what: $uncovered uncovered, $board in the game colour, $black black, of $total pixels"
  [ "$uncovered" -eq 0 ] || fail "$what is not covered ($uncovered pixels of the window beneath)"
  if [ "$expected" = board ]; then
    [ "$board" -ge 2000 ] || fail "$what shows no board ($board pixels in the game colour)"
    [ $((black * 2)) -gt "$total" ] || fail "$what is not mostly black"
  else
    [ "$black" -eq "$total" ] || fail "$what is not all black ($board in the game colour, $black black of $total)"
  fi
}

check_pointer_hidden() {
  local what=$1 shot=$2 x=$3 y=$4 shown
  shown=$(pointer_pixels "$shot" "$x" "$y")
  [ "$shown" -eq 0 ] || fail "the pointer shows over the saver on $what ($shown of its pixels at $x,$y)"
}

# The windows beneath log into one file, appended to, so that it can be cut at
# a line.
lines() { wc -l <"$work/beneath.log"; }
# True once a window beneath has logged a press of key CODE after line FROM.
pressed_since() { tail -n +"$(($2 + 1))" "$work/beneath.log" | grep -aq "key: $1, .*state: pressed"; }
beneath_has_keys() {
  local from
  from=$(lines)
  input key 48
  wait_until 1 pressed_since 48 "$from"
}

# Opens a window beneath on output NAME, whose middle is at X,Y of the layout:
# KWin places a new window on the output the pointer is on, and gives it the
# keyboard focus.
window_beneath() {
  local output=$1 x=$2 y=$3
  input moveto "$x" "$y"
  as_user stdbuf -oL weston-eventdemo --log-key >>"$work/beneath.log" 2>&1 &
  pids+=($!)
  has_window() {
    local uncovered
    shoot "$output" "$work/$output.ppm" "beneath-$output" || return 1
    read -r uncovered _ < <(colours "$work/$output.ppm")
    [ "$uncovered" -ge 40000 ]
  }
  wait_until "$patience_s" has_window || { echo "no window beneath on $output" >&2; exit 1; }
}

# Gives up on a saver that failed a case: ends it if it still runs, and says
# how it ended otherwise.
drop_saver() {
  local status=0
  ended "$saver_pid" || kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" || status=$?
  echo "the saver ended with status $status; its stderr:" >&2
  cat "$work/saver.log" >&2
  saver_pid=""
}

# Starts the saver with the pointer resting at X,Y of the layout and returns
# once it has drawn its first frame, says it has the keyboard (so that a key
# sent from now on reaches it and no window beneath) and covers the outputs
# numbered in the other arguments.
start_saver() {
  local what=$1 x=$2 y=$3 output
  shift 3
  input moveto "$x" "$y"
  : >"$work/saver.log"
  as_user VELMORAQ_STATS=1 "$home/velmoraq" /s 2>"$work/saver.log" &
  saver_pid=$!
  if ! await_first_frame "$saver_pid" "$work/saver.log"; then
    fail "$what: the saver drew no frame"
    drop_saver
    return 1
  fi
  if ! await_holds_input "$saver_pid" "$work/saver.log"; then
    fail "$what: the saver never had the keyboard focus"
    drop_saver
    return 1
  fi
  for output in "$@"; do
    if ! wait_until "$patience_s" covered "$output"; then
      fail "$what: Virtual-$output is not covered within $patience_s s"
      drop_saver
      return 1
    fi
  done
}

# After a saver: no key was pressed in a window beneath while it ran (the
# release of the key that ended it may come there once it is gone), and the
# focused one has the keys again.
check_beneath() {
  local what=$1 from=$2
  if tail -n +"$((from + 1))" "$work/beneath.log" | grep -aq 'state: pressed'; then
    fail "$what: a key pressed under the saver reached a window beneath"
  fi
  wait_until "$patience_s" beneath_has_keys || fail "$what: the window beneath does not get keys afterwards"
}

start_kwin 1 2 || exit 1
: >"$work/beneath.log"
window_beneath Virtual-1 2880 540
window_beneath Virtual-0 960 540
# The harness itself: the focused window beneath gets the keys, and the
# pointer shows where nothing hides it; otherwise a key lost on its way, or a
# pointer left showing, would go unseen.
wait_until "$patience_s" beneath_has_keys || { echo "the window beneath never got a key" >&2; exit 1; }
input moveto 400 300
shoot Virtual-0 "$work/bare.ppm" bare
[ "$(pointer_pixels "$work/bare.ppm" 400 300)" -ge 10 ] || { echo "no pointer shows on a bare output" >&2; exit 1; }

# One input a case: keys that print, space, Return, Escape and a modifier
# alone; a click; a motion. The saver takes the first motion report it sees
# for where the pointer rests (KWin sends one as the surface maps under it),
# so a quarter pixel's move, at the same whole position, must not end it.
# Where the case says "look", whole screenshots show the board on the first
# output KWin lists and black on the other, both windows beneath covered and
# the pointer hidden wherever it rests, on either output.
while read -r what x y look command; do
  from=$(lines)
  start_saver "$what" "$x" "$y" 0 1 || continue
  if [ "$look" = look ]; then
    shoot Virtual-0 "$work/first.ppm" "$what-Virtual-0"
    shoot Virtual-1 "$work/second.ppm" "$what-Virtual-1"
    check_output "$what: Virtual-0" "$work/first.ppm" board
    check_output "$what: Virtual-1" "$work/second.ppm" black
    if [ "$x" -lt 1920 ]; then
      check_pointer_hidden "$what: Virtual-0" "$work/first.ppm" "$x" "$y"
    else
      check_pointer_hidden "$what: Virtual-1" "$work/second.ppm" $((x - 1920)) "$y"
    fi
  fi
  IFS=';' read -ra steps <<<"$command"
  if [ "$what" = motion ]; then
    input move 0.25 0
    await_pointer_seen "$saver_pid" "$work/saver.log" || fail "motion: the saver had no pointer report"
    plays_on "$saver_pid" board_sum || fail "the first motion report already ended the saver"
  fi
  start=$(now_ms)
  for step in "${steps[@]}"; do input "$step"; done
  expect_end "$what" "$start"
  check_beneath "$what" "$from"
done <<'CASES'
key-a 400 300 look key 30
key-space 2300 300 look key 57
key-return 400 300 - key 28
key-escape 400 300 - key 1
key-shift 400 300 - key 42
click 400 300 - click
motion 400 300 - move 40 30
CASES

# The unload steps end with the stats line, so the line shows they ran.
from=$(lines)
if start_saver SIGTERM 400 300 0 1; then
  start=$(now_ms)
  kill -TERM "$saver_pid"
  expect_end SIGTERM "$start"
  grep -q 'velmoraq-stats: frames=' "$work/saver.log" || fail "SIGTERM ended the saver without its unload steps"
  check_beneath SIGTERM "$from"
fi

# swayidle starts the saver once KWin has seen no input for 2 s (KWin offers
# the idle protocol it uses), and a key ends that saver with status 0. The
# command keeps the saver's status. swayidle goes before the key, or it would
# start the saver again 2 s later, and by SIGKILL: while it waits for its
# command it takes no other signal.
idle_saver() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$home/velmoraq" ] || continue
    ended "${proc#/proc/}" || { echo "${proc#/proc/}"; return; }
  done
}
from=$(lines)
as_user swayidle -w timeout 2 \
  "VELMORAQ_STATS=1 '$home/velmoraq' /s 2>'$home/idle.log'; echo \$? >'$home/idle.status'" >"$work/swayidle.log" 2>&1 &
idle_pid=$!
pids+=("$idle_pid")
saver_pid=""
started() { saver_pid=$(idle_saver); [ -n "$saver_pid" ] || [ -s "$home/idle.status" ]; }
if wait_until "$patience_s" started && [ -n "$saver_pid" ] && await_first_frame "$saver_pid" "$home/idle.log"; then
  kill -KILL "$idle_pid"
  wait "$idle_pid" 2>/dev/null || true
  wait_until "$patience_s" covered 0 || fail "the saver swayidle started does not cover Virtual-0"
  start=$(now_ms)
  input key 30
  await_end "$saver_pid" "$start" || fail "a key did not end the saver swayidle started within $end_limit_ms ms"
  wait_until "$patience_s" test -s "$home/idle.status" || true
  [ "$(cat "$home/idle.status" 2>/dev/null)" = 0 ] ||
    fail "the saver swayidle started exited with status $(cat "$home/idle.status" 2>/dev/null)"
  echo "swayidle: its saver ended after $(($(now_ms) - start)) ms"
  check_beneath swayidle "$from"
else
  fail "swayidle did not start the saver, or the saver drew no frame, within $patience_s s"
  cat "$home/idle.log" "$work/swayidle.log" >&2 2>/dev/null || true
  kill -KILL "$idle_pid" 2>/dev/null || true
  wait "$idle_pid" 2>/dev/null || true
fi
[ -z "$saver_pid" ] || kill -9 "$saver_pid" 2>/dev/null || true
saver_pid=""

# The settings dialog and the password message box: each a window in a frame
# of its own, whose title bar, a band of RGB(218, 218, 218), is found in the
# screenshot; KWin asked for no frame draws none of its own above it (Breeze
# would put its title bar there, with a minimise button): the 30 rows above
# are as they were before the window came. The close box ends the program
# with status 0. KWin places them on the output the pointer is on. A click
# gives the window on the other output the focus first, so that the one
# beneath the dialog looks the same (unfocused) before and after it comes.
while read -r switch; do
  input moveto 2880 540
  input click
  input moveto 100 100
  shoot --no-pointer Virtual-0 "$work/before.ppm" "before${switch//\//-}"
  : >"$work/saver.log"
  as_user "$home/velmoraq" "$switch" 2>"$work/saver.log" &
  saver_pid=$!
  band=""
  framed() {
    shoot --no-pointer Virtual-0 "$work/dialog.ppm" "window${switch//\//-}" || return 1
    band=$(convert "$work/dialog.ppm" -fill black +opaque 'rgb(218,218,218)' -format '%@' info: 2>/dev/null)
    [ "${band%%x*}" -ge 100 ] 2>/dev/null
  }
  framed_or_end() { framed || ended "$saver_pid"; }
  wait_until "$patience_s" framed_or_end || true
  if ! framed; then
    fail "'$switch' shows no title bar of its own"
    drop_saver
    continue
  fi
  # The band starts one pixel inside the frame's border.
  IFS='x+' read -r bw _ bx by <<<"$band"
  x=$((bx - 1))
  y=$((by - 1))
  w=$((bw + 2))
  check_frame "the window of '$switch'" "$work/dialog.ppm" "$x" "$y" "$w"
  convert "$work/dialog.ppm" -crop "${w}x30+$x+$((y - 30))" +repage "$work/above.ppm"
  convert "$work/before.ppm" -crop "${w}x30+$x+$((y - 30))" +repage "$work/above-before.ppm"
  above=$(compare -metric AE "$work/above.ppm" "$work/above-before.ppm" null: 2>&1 || true)
  [ "$above" = 0 ] || fail "the window of '$switch' has a frame of KWin's above its own ($above pixels changed)"
  # The close box's middle: 3 pixels in from the border, 20 by 18.
  input moveto $((x + w - 14)) $((y + 13))
  start=$(now_ms)
  input click
  expect_end "the close box of '$switch'" "$start"
done <<'SWITCHES'
/c
/a
SWITCHES

stop_kwin

# One output at scale 2: 3840 x 2160 device pixels. The saver draws at the
# output's density. Then KWin going away: one line and status 1, at once.
start_kwin 2 1 || exit 1
if start_saver "scale 2" 400 300 0; then
  shoot Virtual-0 "$work/scale2.ppm" scale-2
  check_output "Virtual-0 at scale 2" "$work/scale2.ppm" board
  check_pointer_hidden "Virtual-0 at scale 2" "$work/scale2.ppm" 800 600
  check_scale_2 "$work/scale2.ppm"
  start=$(now_ms)
  kill -KILL "$kwin_pid"
  status=0
  await_end "$saver_pid" "$start" || fail "the saver still runs $end_limit_ms ms after KWin went away"
  kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" || status=$?
  saver_pid=""
  lines=$(grep -v -c '^velmoraq-stats: ' "$work/saver.log" || true)
  echo "KWin gone: status $status, $(grep -v '^velmoraq-stats: ' "$work/saver.log" | head -n 1)"
  [ "$status" -eq 1 ] || fail "with KWin gone the saver exited with status $status, not 1"
  [ "$lines" -eq 1 ] || { fail "with KWin gone the saver wrote $lines lines, not one"; cat "$work/saver.log" >&2; }
fi
stop_kwin

# KWin logs nothing past its start-up (the OpenGL table, the tile layouts it
# makes afresh, a key symbol its key map lacks) while the saver, the dialog
# and the message box come and go: a warning there is one about them, as a
# client's wrong request or a window state that KWin had to correct.
opengl_table='^(OpenGL (vendor|renderer|version|shading language version) string|Driver|GPU class|OpenGL version'
opengl_table+='|GLSL version|Mesa version|X server version|Linux kernel version|Requires strict binding|GLSL shaders'
opengl_table+='|Texture NPOT support|Virtual Machine): '
complaints=$(grep -v -E "$opengl_table|^kwin_core: Parse error in tiles configuration|^kwin_xkbcommon: XKB: " \
  "$home/kwin.log" || true)
[ -z "$complaints" ] || fail "KWin logged:"$'\n'"$complaints"

finish_run "kwin end-to-end"
