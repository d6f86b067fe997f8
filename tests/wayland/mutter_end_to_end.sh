#!/usr/bin/env bash
# Runs the real program on a private headless Mutter (GNOME's compositor: no
# layer-shell, so the saver goes through Xwayland) over a native Wayland window
# that has the keyboard focus and logs every key and button it gets
# (weston-eventdemo).
# Once the saver holds the focus, a key (a table of them), a click and a motion
# each end it with status 0, and no key or click made while it runs reaches the
# window beneath; a window of the saver's covers each of two monitors; SIGTERM
# ends it through its unload steps; a new window that takes the focus ends it
# too; afterwards the window beneath has the keys again. The dialog and the message box are X11 windows that Mutter frames
# with a close button and no minimise or maximise, and closing them there ends
# the program. On an X server where nothing gives it the focus, the saver
# leaves with one line and status 1.
#
# Input comes through Mutter's RemoteDesktop D-Bus service (mutter_input.py),
# held for the whole run: Mutter drops the first event of a new virtual
# device, so the run first types and moves until the window beneath sees it.
# Usage: mutter_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
here=$(dirname "$(realpath "$0")")

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits; then the Mutter session the run happens in.
source "$here/../end_to_end_helpers.sh"
source "$here/mutter_session.sh"
begin_run

# CI installs them, so there a missing one is a failure, not a reason to skip.
for tool in mutter weston-eventdemo dbus-daemon xprop xwininfo xdotool xrandr; do
  command -v "$tool" >/dev/null || skip_or_fail "no $tool here"
done
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip_or_fail "no python3-dbus here"

take_saver_turn || exit 1

start_mutter_session "$1" "$here/../close_x11_window.py"

form1() { as_user xwininfo -root -tree 2>/dev/null | awk '/"Form1"/ { print $1; exit }'; }
# True once the saver's window is the one Mutter has focused.
saver_focused() {
  local window
  window=$(form1)
  [ -n "$window" ] && as_user xprop -root _NET_ACTIVE_WINDOW | grep -q "# $window\$"
}

# Milliseconds from the saver's line KEY to its line LATER in its log.
stats_gap_ms() {
  local from to
  from=$(sed -n "s/^velmoraq-stats: $1-unix-ns=//p" "$work/saver.log")
  to=$(sed -n "s/^velmoraq-stats: $2-unix-ns=//p" "$work/saver.log")
  [ -n "$from" ] && [ -n "$to" ] && echo $(((to - from) / 1000000))
}

# Starts the saver and waits until it holds the focus and Mutter sends it the
# input; one that does not is still given its input, to show where that goes.
# Under a resting pointer it does not end by itself: the pointer report that
# Mutter's hand-over brings is no move.
start_saver() {
  : >"$work/saver.log"
  as_user VELMORAQ_STATS=1 "$home/velmoraq" /s 2>"$work/saver.log" &
  saver_pid=$!
  if ! await_first_frame "$saver_pid" "$work/saver.log"; then
    fail "$1: the saver did not start"
    kill -9 "$saver_pid" 2>/dev/null || true
    wait "$saver_pid" 2>/dev/null || true
    saver_pid=""
    return 1
  fi
  wait_until "$patience_s" saver_focused || fail "$1: Mutter never focused the saver"
  await_hand_over "$work/saver.log" "$saver_pid" 1 motion || fail "$1: the saver never held the keyboard and pointer"
  ! ended "$saver_pid" || fail "$1: the saver ended by itself under a resting pointer"
  stats_gap_ms window-shown holds-input >>"$work/gaps" || true
}

# After the saver: no key or button was pressed in the window beneath while it
# ran (the release of the one that ended it may come there once it is gone),
# and the window has the keys again.
# The probe key that asks whether the window beneath has the keys (48) is left
# out: on a loaded machine a probe typed again, once the first was slow to
# show, may come after the next saver has started, and no case types it.
check_beneath() {
  local what=$1 from=$2 leaked
  leaked=$(tail -n +"$((from + 1))" "$work/beneath.log" | grep -a 'state: pressed' | grep -av 'key: 48,' || true)
  if [ -n "$leaked" ]; then
    fail "$what: a key or button pressed under the saver reached the window beneath: $leaked"
  fi
  wait_until "$patience_s" beneath_has_keys || fail "$what: the window beneath does not get keys afterwards"
}

# Once in some twenty runs the first key after Xwayland first gets Mutter's
# keyboard focus reached neither the saver nor the window beneath: a first
# start takes keys until it ends, and its keys are not checked.
if start_saver warm-up; then
  ended_or_key() { ended "$saver_pid" || { input key 30 && false; }; }
  wait_until "$patience_s" ended_or_key || fail "warm-up: keys do not end the saver"
  kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
  wait_until "$patience_s" beneath_has_keys || fail "warm-up: the window beneath does not get keys afterwards"
fi

# Each of Mutter's two monitors, as Xwayland's RandR lists them, lies wholly
# inside a mapped window of the saver's: none is left showing the desktop.
# Xwayland keeps no pictures of its windows, so this is their geometry.
check_every_monitor() {
  local monitors windows window geometry monitor covered
  monitors=$(as_user xrandr --listmonitors | awk 'NR > 1 { print $3 }' | sed 's|/[0-9]*||g')
  [ "$(grep -c . <<<"$monitors")" -eq 2 ] || fail "Xwayland lists no two monitors: $monitors"
  windows=$(as_user xdotool search --onlyvisible --class '^velmoraq$' 2>/dev/null) || true
  for monitor in $monitors; do
    covered=""
    for window in $windows; do
      geometry=$(as_user xwininfo -id "$window" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width/ { w = $NF } /^ *Height/ { h = $NF } END { print x, y, w, h }')
      awk -v m="$monitor" -v g="$geometry" 'BEGIN {
          split(m, a, /[x+]/); split(g, b, " ")
          exit !(b[1] <= a[3] && b[2] <= a[4] && b[1] + b[3] >= a[3] + a[1] && b[2] + b[4] >= a[4] + a[2]) }' &&
        covered=$window
    done
    echo "monitor $monitor: covered by ${covered:-nothing}"
    [ -n "$covered" ] || fail "$1: no window of the saver covers monitor $monitor"
  done
}

# One input a case: keys that print, space, Return, Escape and a modifier alone,
# a click, and one move, which is the first pointer report the saver gets of a
# move. Mutter merges two moves within one of its frames into one report.
while read -r what command; do
  [ -n "$what" ] || continue
  from=$(lines)
  start_saver "$what" || continue
  [ "$what" != key-a ] || check_every_monitor "$what"
  start=$(now_ms)
  IFS=';' read -ra steps <<<"$command"
  for step in "${steps[@]}"; do input "$step"; done
  expect_end "$what" "$start"
  check_beneath "$what" "$from"
done <<'CASES'
key-a key 30
key-space key 57
key-return key 28
key-escape key 1
key-shift key 42
click click
motion motion 40 40
motions motion 3 0;motion 0 3
CASES

# The unload steps end with the stats line, so the line shows they ran.
from=$(lines)
if start_saver SIGTERM; then
  start=$(now_ms)
  kill -TERM "$saver_pid" || fail "SIGTERM: the saver had ended by itself under a resting pointer"
  expect_end SIGTERM "$start"
  grep -q 'velmoraq-stats: frames=' "$work/saver.log" || fail "SIGTERM ended the saver without its unload steps"
  check_beneath SIGTERM "$from"
fi

# Asks Mutter to close X11 window WINDOW, as its title bar's close button does
# (_NET_CLOSE_WINDOW to the root window).
close_window() { (as_user /usr/bin/python3 "$home/close_x11_window.py" net "$1"); }

# The settings dialog and the password message box go through Xwayland too:
# Mutter frames each (a title bar: its frame's top is taller than a border),
# offers to close it and neither to minimise nor to maximise it, and closing
# it there ends the program with status 0.
while read -r switch; do
  : >"$work/saver.log"
  as_user "$home/velmoraq" "$switch" 2>"$work/saver.log" &
  saver_pid=$!
  dialog=""
  managed() {
    dialog=$(as_user xdotool search --onlyvisible --class '^velmoraq$' 2>/dev/null | head -n 1) || true
    [ -n "$dialog" ] && as_user xprop -id "$dialog" _NET_FRAME_EXTENTS | grep -q ' = '
  }
  managed_or_end() { managed || ended "$saver_pid"; }
  wait_until "$patience_s" managed_or_end || true
  if ! managed; then
    fail "'$switch' opened no window that Mutter frames"
    kill -9 "$saver_pid" 2>/dev/null || true
    wait "$saver_pid" 2>/dev/null || true
    saver_pid=""
    cat "$work/saver.log" >&2
    continue
  fi
  extents=$(as_user xprop -id "$dialog" _NET_FRAME_EXTENTS)
  actions=$(as_user xprop -id "$dialog" _NET_WM_ALLOWED_ACTIONS)
  echo "'$switch': ${extents#*= }; ${actions#*= }"
  top=$(echo "${extents#*= }" | cut -d, -f3 | tr -d ' ')
  [ "$top" -ge 15 ] || fail "the window of '$switch' has no title bar of Mutter's (frame top $top)"
  grep -q '_NET_WM_ACTION_CLOSE' <<<"$actions" || fail "Mutter offers no close for the window of '$switch'"
  ! grep -q '_NET_WM_ACTION_MINIMIZE\|_NET_WM_ACTION_MAXIMIZE' <<<"$actions" ||
    fail "Mutter offers to minimise or maximise the window of '$switch'"
  # Mutter passes the close on, and on a loaded machine it has taken over 5 s
  # to: the run's patience is the limit, which still catches a program that
  # ignores the close.
  close_window "$dialog"
  # Now and then on a loaded machine (three runs in twenty at worst) Mutter's
  # close does not end the program within the patience, though WM_DELETE_WINDOW
  # sent straight to its window then ends it at once: Mutter dropped the
  # request. A pager's user clicks again, and so does the test; only a second
  # request dropped counts.
  if ! wait_until "$patience_s" ended "$saver_pid"; then
    echo "closing the window of '$switch': Mutter dropped the first request; asked again"
    close_window "$dialog"
    if ! wait_until "$patience_s" ended "$saver_pid"; then
      (as_user /usr/bin/python3 "$home/close_x11_window.py" delete "$dialog")
      if wait_until "$patience_s" ended "$saver_pid"; then
        fail "closing the window of '$switch' through Mutter did not end the program; WM_DELETE_WINDOW sent to it did"
      else
        fail "closing the window of '$switch' did not end the program, nor did WM_DELETE_WINDOW sent to it"
      fi
    fi
  fi
  expect_end "closing the window of '$switch'" "$(now_ms)"
done <<'SWITCHES'
/c
/a
SWITCHES

# A new window that takes the focus ends the saver, rather than leave it over
# the screen while the keys go to that window.
from=$(lines)
if start_saver focus-taken; then
  start=$(now_ms)
  as_user weston-eventdemo >/dev/null 2>&1 &
  other=$!
  expect_end "focus-taken" "$start"
  kill "$other" 2>/dev/null || true
  wait "$other" 2>/dev/null || true
  check_beneath focus-taken "$from"
fi

# The same compositor, but an X server where no window manager gives the
# saver the focus (a private Xvfb): it cannot know where the keys go, so it
# leaves the screen with one line and status 1, within seconds.
no_focus() {
  local before=$failures status=0
  mkdir "$work/xvfb"
  start_private_xvfb "$work/xvfb" 640x480 || return 1
  as_user DISPLAY="$DISPLAY" "$home/velmoraq" /s >"$work/no-focus.log" 2>&1 &
  saver_pid=$!
  wait_until "$patience_s" ended "$saver_pid" || kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" || status=$?
  saver_pid=""
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  [ "$status" -eq 1 ] || fail "no-focus: status $status, not 1"
  [ "$(wc -l <"$work/no-focus.log")" -eq 1 ] && grep -q '^velmoraq: .*focus' "$work/no-focus.log" ||
    fail "no-focus: not one line about the focus: $(head -c 300 "$work/no-focus.log")"
  echo "no-focus: status $status: $(head -n 1 "$work/no-focus.log")"
  [ "$failures" -eq "$before" ]
}
# In a shell of its own, which the X server's settings stay in; its failures
# count as one.
(no_focus) || failures=$((failures + 1))

# The dialog and the message box as native Wayland windows: with no DISPLAY
# there is no X server to fall back on, and they open through xdg-shell
# (above, DISPLAY sent them through Xwayland). Mutter shows each on a monitor
# (wl_surface.enter, as WAYLAND_DEBUG prints what the program gets), and
# SIGTERM ends it with status 0.
while read -r switch; do
  : >"$work/saver.log"
  as_user WAYLAND_DEBUG=client env -u DISPLAY -u XAUTHORITY "$home/velmoraq" "$switch" 2>"$work/saver.log" &
  saver_pid=$!
  shown() { grep -q 'wl_surface@[0-9]*\.enter(' "$work/saver.log"; }
  shown_or_end() { shown || ended "$saver_pid"; }
  wait_until "$patience_s" shown_or_end || true
  if ! shown; then
    fail "'$switch' with no DISPLAY showed no window on Mutter"
    kill -9 "$saver_pid" 2>/dev/null || true
    wait "$saver_pid" 2>/dev/null || true
    saver_pid=""
    grep -v '^\[' "$work/saver.log" >&2 || true
    continue
  fi
  grep -q 'xdg_toplevel@' "$work/saver.log" || fail "'$switch' with no DISPLAY opened no Wayland toplevel"
  start=$(now_ms)
  kill -TERM "$saver_pid"
  expect_end "SIGTERM to the native window of '$switch'" "$start"
done <<'SWITCHES'
/c
/a
SWITCHES

# Mutter warns of what it means to end a client for one day: a window geometry
# outside the surface (one set before a buffer of that size came) and an X11
# request without a timestamp. After all the runs above, the saver's, the
# dialog's and the message box's, through Xwayland and natively, it has
# warned of nothing of the kind.
warned=$(grep -E 'Invalid window geometry|Buggy client' "$home/mutter.log" | sed 's/.*: \(Invalid\|Buggy\)/\1/' |
  sort | uniq -c || true)
[ -z "$warned" ] || fail "Mutter warned about the program's windows (times, warning):"$'\n'"$warned"

# How long Mutter took to send the saver its input after the map, each start.
[ ! -s "$work/gaps" ] || echo "from the map to holding the input (ms): $(sort -n "$work/gaps" | tr '\n' ' ')"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "mutter: all cases passed"
