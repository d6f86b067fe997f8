#!/usr/bin/env bash
# What another X client may do to the running saver ("/s"), on a private Xvfb
# of two screens without Xinerama, over windows of another program that fill
# both screens in green and log every key and button they get
# (tests/x11_neighbour.py), so any part of a screen left uncovered shows
# green and any input let through shows in their log:
# - it unmaps the saver window (a pager, a buggy window manager): the saver
#   maps it again and holds the keyboard and the pointer again (or ends with
#   status 0), and a key or a click then ends it and reaches no window beneath;
# - it maps an override-redirect window above the saver (a notification, a
#   tooltip), or raises the window beneath above it: the saver covers it again;
# - it resizes the saver window to 10x10, or moves it: the window is put back;
# - the second screen is covered too, and a click there, or the pointer going
#   there, ends the saver without reaching the window beneath;
# - it unmaps or resizes the cover of another monitor: the cover comes back.
# Usage: neighbours_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
saver=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
neighbour="$here/../x11_neighbour.py"
beneath_pids=""
above_pid=""

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$here/../end_to_end_helpers.sh"
begin_run
kill_at_end beneath_pids above_pid
take_saver_turn || exit 1
start_private_xvfb "$work" 1024x768 -screen 1 800x600x24 || exit 1
display=${DISPLAY%.*}

# Starts the saver and returns once it has drawn its first frame and holds the
# keyboard and pointer.
start_saver() {
  : >"$work/saver.log"
  VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"
}

form1() { xdotool search --name '^Form1$' 2>/dev/null | head -n 1; }

# The pixels of the windows beneath on screen N (0 or 1): none once the saver covers it.
uncovered() {
  import -display "$display.$1" -window root "$work/screen-$1.png"
  screen_colours "$work/screen-$1.png" 18,171,52 | awk '{ print $1 }'
}
covered() { [ "$(uncovered "$1")" -eq 0 ]; }

# One window beneath on each screen, into one log; the one on screen 0 takes
# the keyboard focus last, as the user's focused window.
: >"$work/beneath.log"
for screen in 1 0; do
  DISPLAY=$display.$screen python3 "$neighbour" beneath 12ab34 >>"$work/beneath.log" &
  beneath_pids="$beneath_pids $!"
  count=$((2 - screen))
  # shellcheck disable=SC2317  # called through wait_until
  listed() { [ "$(grep -c '^[0-9]' "$work/beneath.log")" -ge "$count" ]; }
  wait_until "$patience_s" listed || { echo "no window beneath on screen $screen" >&2; exit 1; }
done
beneath=$(grep '^[0-9]' "$work/beneath.log" | tail -n 1)
lines() { wc -l <"$work/beneath.log"; }
# The harness itself: the focused window beneath gets a key typed (keycode 53,
# x) and a click, before any saver runs.
xdotool mousemove --screen 0 512 384
from=$(lines)
xdotool key x click 1
beneath_got() { tail -n +"$((from + 1))" "$work/beneath.log" | grep -q "^$1"; }
wait_until "$patience_s" beneath_got key || { echo "the window beneath gets no keys" >&2; exit 1; }
wait_until "$patience_s" beneath_got button || { echo "the window beneath gets no clicks" >&2; exit 1; }

# After a saver: nothing pressed while it ran reached a window beneath. Only
# presses count: the release of the key that ended the saver comes after it.
check_beneath() {
  local what=$1 from=$2 leaked
  leaked=$(tail -n +"$((from + 1))" "$work/beneath.log" | grep -E '^(key|button) ' || true)
  [ -z "$leaked" ] || fail "$what: input under the saver reached the window beneath: ${leaked//$'\n'/, }"
}

# Ends the saver with INPUT (xdotool's arguments), which must reach no window
# beneath; a saver that already ended, as it may where it cannot take the
# input back, gets no input and must have ended with status 0.
end_with() {
  local what=$1 from=$2 start
  shift 2
  start=$(now_ms)
  ended "$saver_pid" || xdotool "$@"
  expect_end "$what" "$start"
  check_beneath "$what" "$from"
}

# The unmap: the saver must hold both grabs again before the input comes, as
# another client trying to grab them sees.
held_again() {
  ended "$saver_pid" && return 0
  xwininfo -id "$(form1)" 2>/dev/null | grep -q 'Map State: IsViewable' && python3 "$neighbour" grabbed
}
while read -r what input; do
  start_saver || fail "$what: the saver did not start"
  from=$(lines)
  xdotool windowunmap "$(form1)"
  wait_until "$patience_s" held_again || fail "$what: the saver window stays unmapped or without the input"
  covered 0 || fail "$what: screen 0 shows $(uncovered 0) pixels of the window beneath"
  # shellcheck disable=SC2086  # the input is xdotool's words
  end_with "$what" "$from" $input
done <<'CASES'
unmap-key key h
unmap-click click 1
CASES

# Another window over the saver, or the saver window moved off: the screen is
# covered again, and the saver still ends on a key.
while read -r what; do
  start_saver || fail "$what: the saver did not start"
  from=$(lines)
  case $what in
    override-redirect-above)
      python3 "$neighbour" above 12ab34 >"$work/above.log" &
      above_pid=$!
      wait_until "$patience_s" test -s "$work/above.log" || fail "$what: the window above did not come"
      ;;
    beneath-raised) xdotool windowraise "$beneath" ;;
    resized-10x10) xdotool windowsize "$(form1)" 10 10 ;;
    moved) xdotool windowmove "$(form1)" 300 200 ;;
  esac
  wait_until "$patience_s" covered 0 || fail "$what: screen 0 shows $(uncovered 0) pixels of the other window"
  geometry=$(xwininfo -id "$(form1)" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
    /Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+" x "+" y }')
  [ "$geometry" = 1024x768+0+0 ] || fail "$what: the saver window is at $geometry"
  end_with "$what" "$from" key h
  kill "$above_pid" 2>/dev/null || true
  wait "$above_pid" 2>/dev/null || true
  above_pid=""
done <<'CASES'
override-redirect-above
beneath-raised
resized-10x10
moved
CASES

# The second screen: covered while the saver plays on the first. A click
# there, with the pointer resting there from the start, ends the saver; so
# does the pointer going there from the first screen.
xdotool mousemove --screen 1 400 300
start_saver || fail "second screen: the saver did not start"
from=$(lines)
wait_until "$patience_s" covered 1 || fail "second screen: $(uncovered 1) pixels of it are not covered"
covered 0 || fail "second screen: screen 0 shows $(uncovered 0) pixels of the window beneath"
end_with "click on the second screen" "$from" click 1
xdotool mousemove --screen 0 512 384
start_saver || fail "second screen: the saver did not start"
from=$(lines)
end_with "pointer to the second screen" "$from" mousemove --screen 1 400 300
xdotool mousemove --screen 0 512 384

# A monitor's cover: the same for it. Xvfb takes RandR monitors drawn on its
# one output: the primary on the left half, where the match plays, and one on
# the right half. The output's own monitor, the whole screen, gets a cover as
# well, which lies under the others and hides nothing of them: the cover of
# the right half is checked by its own state.
xrandr --setmonitor '*left' 512/135x768/203+0+0 none
xrandr --setmonitor right 512/135x768/203+512+0 none
right_cover() {
  local window
  for window in $(xdotool search --class '^velmoraq$' 2>/dev/null); do
    if xwininfo -id "$window" | grep -q 'Absolute upper-left X:  512'; then echo "$window"; fi
  done
}
cover_state() {
  xwininfo -id "$cover" | awk '/Map State:/ { m = $3 } /Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 } END { print m, w "x" h "+" x "+" y }'
}
cover_back() { [ "$(cover_state)" = "IsViewable 512x768+512+0" ]; }
while read -r what; do
  start_saver || fail "$what: the saver did not start"
  from=$(lines)
  cover=$(right_cover)
  if [ -z "$cover" ]; then
    fail "$what: no cover over the right half"
  else
    case $what in
      cover-unmapped) xdotool windowunmap "$cover" ;;
      cover-resized) xdotool windowsize "$cover" 10 10 ;;
    esac
    wait_until "$patience_s" cover_back || fail "$what: the cover stays $(cover_state)"
  fi
  end_with "$what" "$from" key h
done <<'CASES'
cover-unmapped
cover-resized
CASES

finish_run "neighbours end-to-end"
