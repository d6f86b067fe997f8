#!/usr/bin/env bash
# Runs the X11 saver on a private headless sway's Xwayland, as on a wlroots
# desktop whose user starts an X11 saver: the saver holds the input only once
# sway sends it there, a resting pointer does not end it (the pointer report
# that the hand-over brings is no move), and one move ends it, though it is the
# first pointer report of a move that the saver gets; so do a key and a click.
# sway shows the board with its pointer hidden.
#
# A headless sway has no input devices: velmoraq-test-input holds a keyboard
# and a pointer on its seat for the whole run.
# Usage: sway_xwayland_end_to_end.sh path/to/velmoraq path/to/velmoraq-test-input
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq path/to/velmoraq-test-input" >&2
  exit 2
fi
here=$(dirname "$(realpath "$0")")
input_pid=""

source "$here/../end_to_end_helpers.sh"
begin_run
kill_at_end input_pid
at_end 'exec 8>&-'
# screen_colours and pointer_pixels.
source "$here/screen_checks.sh"

for tool in sway swaymsg grim Xwayland; do
  command -v "$tool" >/dev/null || skip_or_fail "no $tool here"
done

take_saver_turn || exit 1

# The later line wins over the helper's "xwayland disable".
start_private_sway "xwayland enable" "output HEADLESS-1 resolution 1280x720 position 0 0" || exit 1
saver=$(sway_user_program "$(realpath "$1")")
input_tool=$(sway_user_program "$(realpath "$2")")

mkfifo "$work/input.fifo"
as_sway_user "$input_tool" <"$work/input.fifo" >"$work/input.out" 2>"$work/input.err" &
# shellcheck disable=SC2034  # killed at the end, by name
input_pid=$!
exec 8>"$work/input.fifo"
if ! wait_until "$patience_s" grep -q '^ready$' "$work/input.out"; then
  cat "$work/input.err" >&2
  echo "velmoraq-test-input did not give sway a keyboard and a pointer" >&2
  exit 1
fi

input() {
  local done_before
  done_before=$(grep -c '^ok$' "$work/input.out" || true)
  echo "$*" >&8
  input_done() { [ "$(grep -c '^ok$' "$work/input.out")" -gt "$done_before" ]; }
  wait_until "$patience_s" input_done || { cat "$work/input.err" >&2; fail "velmoraq-test-input did not do '$*'"; }
}

# sway's own children are told its Xwayland's display.
# shellcheck disable=SC2016  # expanded by sway's shell
swaymsg -q exec 'printenv DISPLAY >"$HOME/display"'
wait_until "$patience_s" test -s "$sway_home/display" || { echo "sway names no Xwayland display" >&2; exit 1; }
xdisplay=$(cat "$sway_home/display")
echo "sway's Xwayland: $xdisplay"

# The saver takes the X11 path: no WAYLAND_DISPLAY.
run_saver() { as_sway_user DISPLAY="$xdisplay" VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log"; }

start_saver() {
  local what=$1
  swaymsg -q seat seat0 cursor set 400 300
  : >"$work/saver.log"
  run_saver &
  saver_pid=$!
  if ! await_first_frame "$saver_pid" "$work/saver.log" || ! await_hand_over "$work/saver.log" "$saver_pid" 1 move; then
    fail "$what: the saver did not start and take the input"
    cat "$work/saver.log" >&2
    kill -9 "$saver_pid" 2>/dev/null || true
    wait "$saver_pid" 2>/dev/null || true
    saver_pid=""
    return 1
  fi
  ! ended "$saver_pid" || fail "$what: the saver ended by itself under a resting pointer"
}

# A board on the screen, with no pointer over it.
if start_saver still; then
  shown() {
    as_sway_user grim -t ppm - >"$work/shot.ppm"
    read -r _ board _ _ < <(screen_colours "$work/shot.ppm" 51,102,153)
    [ "$board" -ge 2000 ]
  }
  wait_until "$patience_s" shown || fail "sway shows no board"
  shown_pointer=$(pointer_pixels "$work/shot.ppm" 400 300)
  [ "$shown_pointer" -eq 0 ] || fail "the pointer shows over the saver ($shown_pointer of its pixels)"
  start=$(now_ms)
  input key 30
  expect_end "key" "$start"
fi

while read -r what command; do
  [ -n "$what" ] || continue
  start_saver "$what" || continue
  start=$(now_ms)
  IFS=';' read -ra steps <<<"$command"
  for step in "${steps[@]}"; do input "$step"; done
  expect_end "$what" "$start"
done <<'CASES'
click click
motion move 40 30
CASES

finish_run "sway Xwayland end-to-end"
