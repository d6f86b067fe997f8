#!/usr/bin/env bash
# Runs the settings dialog ("/c", and a start with no argument) and the password
# message box ("/a") on a private X server with no window manager: each shows its
# window with its title, a fixed size and its text; Escape and a click beside the
# buttons leave it open; Enter or Space on the focused button, a click on a
# button, or the window's close button end the program with status 0.
# Usage: dialogs_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
saver=$(realpath "$1")
# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$(dirname "$0")/../end_to_end_helpers.sh"
begin_run
take_saver_turn || exit 1
start_private_xvfb "$work" 800x600 || exit 1

# Sends WM_DELETE_WINDOW to the window, as a window manager's close button does.
close_window() { python3 "$(dirname "$0")/../close_x11_window.py" delete "$1"; }

_our_window() {
  window=$(xdotool search --onlyvisible --class '^velmoraq$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || ended "$saver_pid"
}

_window_focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ] || ended "$saver_pid"; }

# Starts the program with these arguments and returns once its window is on
# the screen; sets window.
start_dialog() {
  window=""
  "$saver" "$@" 2>"$work/dialog.log" &
  saver_pid=$!
  wait_until "$patience_s" _our_window || true
  if [ -z "$window" ]; then
    fail "'$*' showed no window: $(cat "$work/dialog.log")"
    return 1
  fi
  # It takes the keyboard focus itself once mapped: keys sent sooner would go
  # wherever the pointer is.
  wait_until "$patience_s" _window_focused || fail "'$*': the window never took the keyboard focus"
}

# The window stays open after that input. The dialog draws nothing in answer
# to it, so nothing shows when it has taken it: the pause is the time a dialog
# that closed on it gets to do so. A normal build closes in milliseconds, so
# such a fault fails nearly every run even on a loaded machine; a dialog that
# stays open never fails.
expect_open() {
  local what=$1
  sleep 1
  if ended "$saver_pid"; then
    fail "$what closed the window"
    wait "$saver_pid" || true
    saver_pid=""
    return 1
  fi
}

# Checks the window's title, size and text.
check_window() {
  local what=$1 title=$2 size=$3 actual dark
  actual=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  [ "$actual" = "$title" ] || fail "$what: the title is '$actual', not '$title'"
  check_window_owner "$what" "$saver_pid" 1
  actual=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
  [ -z "$size" ] || [ "$actual" = "$size" ] || fail "$what: the window is $actual, not $size"
  # A window manager keeps the size fixed only when the hints say so.
  xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: ${actual/x/ by }" &&
    xprop -id "$window" WM_NORMAL_HINTS | grep -q "maximum size: ${actual/x/ by }" ||
    fail "$what: the size hints do not fix the size at $actual"
  # Dark text on the light face: a window without its text has none of these.
  import -window "$window" "$work/dialog.png"
  dark=$(convert "$work/dialog.png" -alpha off -depth 8 txt:- |
    awk -F'[(),]+' 'NR > 1 && $3 + $4 + $5 < 200 { n++ } END { print n + 0 }')
  echo "$what: $actual, title '$title', $dark dark pixels"
  [ "$dark" -ge 300 ] || fail "$what: the window shows no text ($dark dark pixels)"
}

# The settings dialog: a click beside the buttons and Escape change nothing.
if start_dialog /c; then
  check_window "/c" "設定" 340x246
  xdotool mousemove --window "$window" 20 20 click 1
  xdotool key Escape
  if expect_open "Escape or a click beside the buttons"; then
    start=$(now_ms)
    xdotool key Return
    expect_end "Enter on OK" "$start"
  fi
fi

if start_dialog /C:1234; then
  xdotool key Tab
  expect_open "Tab" && { start=$(now_ms); xdotool key space; expect_end "Tab, then Space on Cancel" "$start"; }
fi

# Cancel's middle, at (216, 192) and 81 x 25 pixels in the dialog.
if start_dialog; then
  check_window "no argument" "設定" 340x246
  start=$(now_ms)
  xdotool mousemove --window "$window" 256 204 click 1
  expect_end "a click on Cancel" "$start"
fi

if start_dialog /c; then
  start=$(now_ms)
  close_window "$window"
  expect_end "the settings dialog's close button" "$start"
fi

# The message box sizes itself to its text.
if start_dialog /a; then
  check_window "/a" "Velmoraq" ""
  xdotool key Escape
  expect_open "Escape in the message box" && { start=$(now_ms); xdotool key Return; expect_end "Enter on OK" "$start"; }
fi

if start_dialog /a; then
  start=$(now_ms)
  xdotool key space
  expect_end "Space on OK" "$start"
fi

if start_dialog /a; then
  start=$(now_ms)
  close_window "$window"
  expect_end "the message box's close button" "$start"
fi

finish_run "dialogs end-to-end"
