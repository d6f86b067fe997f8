#!/usr/bin/env bash
# One saver per user and display, on two private X servers at once: each
# display keeps a saver of its own, both showing the board at the same time,
# while a second start on either display ends at once, however DISPLAY names
# that display, and leaves the first one running.
# Usage: displays_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
saver=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
xvfb_pids=()
saver_pids=()

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$here/../end_to_end_helpers.sh"
begin_run
kill_at_end 'saver_pids[@]'
# shellcheck disable=SC2016  # expanded at the end
at_end 'for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done'
take_saver_turn || exit 1

displays=()
for name in first second; do
  mkdir "$work/$name"
  start_private_xvfb "$work/$name" 800x600 || exit 1
  xvfb_pids+=("$xvfb_pid")
  displays+=("$DISPLAY")
done
echo "displays: ${displays[*]}"

# Pixels in the game colour, RGB(255, 255, 100 to 254), on the root of display $1.
board_pixels() {
  DISPLAY=$1 import -window root "$work/shot.png"
  convert "$work/shot.png" -depth 8 txt:- | awk -F'[(),]+' '
    NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0; if (r == 255 && g == 255 && b >= 100 && b <= 254) board++ }
    END { print board + 0 }'
}

# Both savers start together and run side by side.
for i in 0 1; do
  DISPLAY=${displays[$i]} VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver-$i.log" &
  saver_pids+=($!)
done
for i in 0 1; do
  await_first_frame "${saver_pids[$i]}" "$work/saver-$i.log" || fail "the saver on ${displays[$i]} drew no frame"
done
# Each plays on, that is shows new pictures, with the other running.
screen_sum() { DISPLAY=$1 import -window root rgb:- | md5sum; }
for i in 0 1; do
  plays_on "${saver_pids[$i]}" screen_sum "${displays[$i]}" || true
done
for i in 0 1; do
  display=${displays[$i]}
  ended "${saver_pids[$i]}" && fail "the saver on $display ended beside the one on the other display"
  saver_holds_display "$display" || fail "the saver on $display holds no claim on it"
  board=$(board_pixels "$display")
  echo "$display: $board pixels in the game colour"
  [ "$board" -ge 2000 ] || fail "the screen of $display shows no board ($board pixels in the game colour)"
done

# A second start on a display that has its saver ends at once, with status 0,
# whether DISPLAY is written as the first one's was, with another screen (which
# the server lacks: a connection would fail with status 1), through "unix", or
# as the path of the display's socket (which this xcb cannot connect to at all).
# One that ran the saver instead would run on until `timeout` ends it.
for i in 0 1; do
  display=${displays[$i]}
  for spelling in "$display" "$display.7" "unix$display.3" "/tmp/.X11-unix/X${display#:}"; do
    start=$(now_ms)
    status=0
    DISPLAY=$spelling timeout "$patience_s" "$saver" /s 2>"$work/second.log" || status=$?
    echo "second start as '$spelling': status $status after $(($(now_ms) - start)) ms"
    [ "$status" -eq 0 ] || fail "a second start as '$spelling' exited with status $status (124: still running): $(head -c 200 "$work/second.log")"
  done
  ended "${saver_pids[$i]}" && fail "a second start on $display ended the saver there"
done

# Each ends by a key on its own display, and only by that: the other one runs on.
for i in 0 1; do
  display=${displays[$i]}
  saver_pid=${saver_pids[$i]}
  start=$(now_ms)
  DISPLAY=$display xdotool key a
  expect_end "a key on $display" "$start"
  saver_pids[i]=""
  if [ "$i" -eq 0 ]; then
    ended "${saver_pids[1]}" && fail "a key on $display ended the saver on ${displays[1]} too"
  fi
done

finish_run "displays end-to-end"
