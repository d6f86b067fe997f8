#!/usr/bin/env bash
# Runs velmoraq.scr under Wine on a private X server, in a throw-away prefix:
# "/s" shows the board with its glyphs at a random place and moves on, hides the
# pointer, and a key, a click and a motion each end it within a second with the
# pointer shown and the desktop's screen-saver setting as it was, and so do
# another program taking the foreground, a WM_ACTIVATEAPP(FALSE) and the
# session's end, sent by velmoraq-wine-rival; "/p" and a
# second instance end at once; "/c", "/C:1234" and no argument show the settings
# dialog, which OK, Cancel and the close button each end; "/a" shows the note
# about passwords. Windows' own view (the setting, the pointer, the texts and
# places of the controls) comes from velmoraq-wine-probe.
# Usage: wine_end_to_end.sh path/to/velmoraq.scr path/to/velmoraq-wine-probe.exe
#        path/to/velmoraq-wine-rival.exe
set -euo pipefail
# The titles and texts under test are Japanese, in UTF-8 wherever they are read.
export LC_ALL=C.UTF-8

if [ $# -ne 3 ] || [ ! -f "$1" ] || [ ! -f "$2" ] || [ ! -f "$3" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq.scr path/to/velmoraq-wine-probe.exe path/to/velmoraq-wine-rival.exe" >&2
  exit 2
fi
scr=$(realpath "$1")
probe_exe=$(realpath "$2")
rival_exe=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
# The run's work folder and clean-up, the private servers, the waits and the
# limits.
source "$here/../end_to_end_helpers.sh"
begin_run

start_private_xvfb "$work" 1280x800 || exit 1
# Just before WINEPREFIX points into the work folder: a run that ends sooner
# leaves the caller's own prefix alone.
at_end stop_private_wine
start_private_wine "$work" || exit 1
# One server for the whole run: its services start once, not at every program.
wineserver -p

probe() { wine "$probe_exe" "$@"; }
shoot() { import -window root "$work/$1.png"; }

# Ends the program under test, whose checks have already failed.
abandon_program() {
  kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
}

# Starts the saver with the pointer resting at (200, 200) and returns once it has
# drawn its first frame and has the keyboard focus.
start_saver() {
  : >"$work/saver.log"
  xdotool mousemove 200 200
  VELMORAQ_STATS=1 wine "$scr" /s 2>"$work/saver.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"
}

# Looks for the board on the screen; sets figures, origin and cells from what it
# finds, and is false when it finds none.
find_board() {
  local what=$1
  origin="" cells=""
  shoot "$what"
  figures=$(python3 "$here/screen_checks.py" board "$work/$what.png") || return 1
  origin=$(sed -n 's/.* origin=\([^ ]*\).*/\1/p' <<<"$figures")
  cells=$(sed -n 's/.* cells=\([^ ]*\).*/\1/p' <<<"$figures")
}

# Checks that the board shows, waiting for the position to be drawn after the
# first frame, and prints its figures; sets origin and cells from them.
check_board() {
  local what=$1
  if ! wait_until "$patience_s" find_board "$what" 2>/dev/null; then
    fail "$what: the screen shows no board with glyphs"
    return
  fi
  echo "$what: $figures"
}

# Windows' view of the pointer: a process that ends gives it back in any case,
# so after the saver this shows only that the desktop has it again; while the
# saver runs it shows that the saver hid it.
expect_pointer() {
  local want=$1 when=$2 got
  got=$(probe cursor) || got="unknown"
  [ "$got" = "$want" ] || fail "the pointer is $got $when"
}

expect_setting() {
  local want=$1 got
  got=$(probe screensaver-active) || got="unknown"
  [ "$got" = "$want" ] || fail "the screen-saver setting was $want before the saver and is $got after it"
}

# Runs the program with these arguments while nothing waits for it; checks that
# it ends by itself, cleanly, and prints how long it took. One that ran on
# would be ended by `timeout`.
expect_end_at_once() {
  local what=$1 start status=0
  shift
  start=$(now_ms)
  timeout "$patience_s" wine "$scr" "$@" || status=$?
  echo "$what: ended after $(($(now_ms) - start)) ms"
  [ "$status" -eq 0 ] || fail "$what: exited with status $status (124: still running after $patience_s s)"
}

# The lines of `probe windows` for the window with this title (and class, when
# given): the window, its close button, then one per control.
window_lines() {
  probe windows | awk -F'\t' -v title="$1" -v class="${2:-}" '
    $1 == "window" { inside = ($4 == title && (class == "" || $2 == class)) }
    inside'
}

# Waits for a top-level window with this title; prints its X id.
wait_for_window() {
  local id=""
  # shellcheck disable=SC2317  # called through wait_until
  window_or_end() {
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1) || id=""
    [ -n "$id" ] || ended "$saver_pid"
  }
  wait_until "$patience_s" window_or_end "$1" || true
  [ -n "$id" ] && echo "$id"
}

expect_x_title() {
  local id=$1 want=$2 got
  got=$(xprop -id "$id" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
  [ "$got" = "$want" ] || fail "the window's title on the desktop is '$got', not '$want'"
}

# Checks that each text is on a control of the window (lines of window_lines)
# and drawn there with glyphs of its own; a button's caption is read inside its
# frame.
expect_controls() {
  local lines=$1 what=$2 text place class
  shift 2
  : >"$work/texts"
  for text in "$@"; do
    read -r class place < <(awk -F'\t' -v text="$text" '$1 == "control" && $4 == text { print $2, $3; exit }' <<<"$lines") ||
      { fail "$what has no control that says '$text'"; continue; }
    [ "$class" = Button ] && place=$(awk '{ print $1 + 4, $2 + 4, $3 - 4, $4 - 4 }' <<<"$place")
    printf '%s\t%s\n' "$place" "$text" >>"$work/texts"
  done
  shoot "$what"
  python3 "$here/screen_checks.py" texts "$work/$what.png" <"$work/texts" || fail "$what does not show its texts"
}

# Middle of a control (or of the close button) named in window_lines.
middle_of() {
  awk -F'\t' -v kind="$2" -v text="$3" '$1 == kind && $4 == text {
    split($3, r, " "); print int((r[1] + r[3]) / 2), int((r[2] + r[4]) / 2); exit }' <<<"$1"
}

echo "velmoraq.scr: $(stat -c %s "$scr") bytes"

# /s, ended by a key; the setting starts active, as on most desktops.
probe set-screensaver-active 1 || fail "the probe cannot set the screen-saver setting"
start_saver || fail "the saver drew no frame"
ended "$saver_pid" && fail "the saver ended with the pointer at rest"
expect_pointer hidden "while the saver runs"
check_board board-first
first_shot=$(now_ms)
first_origin=$origin
first_cells=$cells

# A second instance ends at once for any switch and leaves the first running.
for switch in /s /c /a ""; do
  expect_end_at_once "second instance with '$switch'" ${switch:+"$switch"}
done
ended "$saver_pid" && fail "a second instance ended the first one"

# Later the board is another: a move shows every 0.2 s, and the 2-s pause after
# a game ends in a new game elsewhere.
board_changed() { find_board board-later 2>/dev/null && [ "$origin$cells" != "$first_origin$first_cells" ]; }
if wait_until "$patience_s" board_changed; then
  echo "board-later: $figures"
else
  fail "the board did not change in $((($(now_ms) - first_shot) / 1000)) s of play"
fi

start=$(now_ms)
xdotool key a
expect_end "key" "$start"
expect_pointer shown "after the saver"
expect_setting 1

# /s, ended by a click; the setting starts inactive. The board takes another place.
probe set-screensaver-active 0 || fail "the probe cannot set the screen-saver setting"
start_saver || fail "the saver drew no frame"
check_board board-second-run
[ -z "$origin" ] || [ "$origin" != "$first_origin" ] || fail "the board stands at $origin in two runs"
start=$(now_ms)
xdotool click 1
expect_end "click" "$start"
expect_pointer shown "after the saver"
expect_setting 0

# /s, ended by a motion away from where the pointer rested when it started.
probe set-screensaver-active 1 || fail "the probe cannot set the screen-saver setting"
start_saver || fail "the saver drew no frame"
start=$(now_ms)
xdotool mousemove 420 330
expect_end "motion" "$start"
expect_pointer shown "after the saver"
expect_setting 1

# Windows ends the saver itself when another program takes the foreground
# (the keys would go there) and when the session ends (the process is killed
# once the message has been handled): either way the stop steps must have run.
# The setting starts inactive, so that a saver killed before it put the
# setting back leaves it active.
for way in take-foreground activate-app end-session; do
  probe set-screensaver-active 0 || fail "the probe cannot set the screen-saver setting"
  start_saver || fail "$way: the saver drew no frame"
  start=$(now_ms)
  if said=$(wine "$rival_exe" "$way" "$end_limit_ms"); then
    echo "$way: $said"
    expect_end "$way" "$start"
  else
    fail "$way: $said"
    abandon_program
  fi
  expect_pointer shown "after the saver"
  expect_setting 0
done

expect_end_at_once "/p 1234" /p 1234

# The settings dialog, opened each way and ended each way.
first_dialog=1
for way in "/c|OK" "/C:1234|Cancel" "|close"; do
  arguments=${way%|*}
  closer=${way#*|}
  wine "$scr" ${arguments:+"$arguments"} &
  saver_pid=$!
  if ! window=$(wait_for_window 設定); then
    fail "'$arguments' showed no window titled 設定"
    abandon_program
    continue
  fi
  expect_x_title "$window" 設定
  lines=$(window_lines 設定)
  if [ "$first_dialog" = 1 ]; then
    expect_controls "$lines" "the settings dialog" Velmoraq 設定はありません。 Ordavin OK Cancel
    first_dialog=0
  fi
  if [ "$closer" = close ]; then
    point=$(middle_of "$lines" close-button "")
  else
    point=$(middle_of "$lines" control "$closer")
  fi
  if [ -z "$point" ]; then
    fail "the settings dialog has no $closer button"
    abandon_program
    continue
  fi
  start=$(now_ms)
  xdotool mousemove "${point% *}" "${point#* }" click 1
  expect_end "the settings dialog ('$arguments'), $closer" "$start"
done

# /a: a message box titled Velmoraq says that passwords are not supported.
wine "$scr" /a &
saver_pid=$!
if window=$(wait_for_window Velmoraq); then
  expect_x_title "$window" Velmoraq
  lines=$(window_lines Velmoraq '#32770')
  [ -n "$lines" ] || fail "the window titled Velmoraq is not a message box"
  expect_controls "$lines" "the message box" "パスワードには対応していませんm(_ _)m" OK
  point=$(middle_of "$lines" control OK)
  start=$(now_ms)
  [ -z "$point" ] || xdotool mousemove "${point% *}" "${point#* }" click 1
  expect_end "the message box, OK" "$start"
else
  fail "/a showed no window titled Velmoraq"
  abandon_program
fi

finish_run "wine end-to-end"
