#!/usr/bin/env bash
# Runs the real program on a private X server: the saver shows the board, a key,
# a click and a motion each end it, a termination signal ends it, "/P" and a
# second instance end at once without touching the display.
# Usage: end_to_end.sh path/to/velmoraq
set -euo pipefail

saver=$(realpath "$1")

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$(dirname "$0")/../end_to_end_helpers.sh"
begin_run
take_saver_turn || exit 1
start_private_xvfb "$work" 1024x768 || exit 1

# A checksum of the screen, which changes with each move the saver shows.
screen_sum() { import -window root rgb:- | md5sum; }

# Starts the saver and returns once it has drawn its first frame and holds the
# keyboard and pointer.
start_saver() {
  : >"$work/saver.log"
  VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"
}

# The board in the game colour: RGB(255, 255, 100 to 254) on black. The first
# frame is on its way to the X server when the saver reports it, so the screen
# is looked at until it shows the board.
start_saver || fail "the saver drew no frame"
shows_board() {
  import -window root "$work/shot.png"
  read -r board black total < <(convert "$work/shot.png" -depth 8 txt:- | awk -F'[(),]+' '
    NR > 1 { total++; r = $3 + 0; g = $4 + 0; b = $5 + 0
             if (r == 255 && g == 255 && b >= 100 && b <= 254) board++
             if (r == 0 && g == 0 && b == 0) black++ }
    END { print board + 0, black + 0, total + 0 }')
  [ "$board" -ge 2000 ] && [ $((black * 2)) -gt "$total" ]
}
wait_until "$patience_s" shows_board || true
echo "screenshot: $board pixels in the game colour, $black black, of $total"
[ "$board" -ge 2000 ] || fail "the screenshot shows no board ($board pixels in the game colour)"
[ $((black * 2)) -gt "$total" ] || fail "the screenshot is not mostly black"
check_window_owner "the saver" "$saver_pid" 1
# The built-in font draws, never a system face of the same family: such a face,
# matched by name, maps its whole file and keeps megabytes of it in memory.
system_fonts=$(grep -c -E '/usr/(share|local/share)/fonts/' "/proc/$saver_pid/maps" || true)
[ "$system_fonts" -eq 0 ] || fail "the saver mapped a system font: $(grep -m1 -E '/share/fonts/' "/proc/$saver_pid/maps")"

# A second instance on the same display ends at once for any switch, without
# opening the display. It is named with a screen the server lacks: the same
# display to the instance check, while a connection to it would fail with
# status 1. One that ran the saver instead would run on until `timeout` ends it.
for switch in /s /c /a ""; do
  start=$(now_ms)
  status=0
  DISPLAY="$DISPLAY.7" timeout "$patience_s" "$saver" $switch || status=$?
  echo "second instance with '$switch': status $status after $(($(now_ms) - start)) ms"
  [ "$status" -eq 0 ] || fail "second instance with '$switch' exited with status $status (124: still running)"
done
ended "$saver_pid" && fail "a second instance ended the first one"

start=$(now_ms)
xdotool key a
expect_end "key" "$start"

start_saver || fail "the saver drew no frame"
start=$(now_ms)
xdotool click 1
expect_end "click" "$start"

# A motion report where the pointer rests is no move: the saver plays on. The
# next move stops it.
start_saver || fail "the saver drew no frame"
eval "$(xdotool getmouselocation --shell)"
xdotool mousemove "$X" "$Y"
await_pointer_seen "$saver_pid" "$work/saver.log" || fail "the saver never saw the report where the pointer rests"
plays_on "$saver_pid" screen_sum || fail "a report where the pointer rests ended the saver"
start=$(now_ms)
xdotool mousemove 420 330
expect_end "motion" "$start"

# A move stops the saver though it is the first pointer report the saver gets:
# where the pointer rested as the saver started is the place it starts from.
start_saver || fail "the saver drew no frame"
start=$(now_ms)
xdotool mousemove 200 200
expect_end "first motion" "$start"

start_saver || fail "the saver drew no frame"
start=$(now_ms)
kill -TERM "$saver_pid"
expect_end "SIGTERM" "$start"

# At Xft.dpi 192 this 1024x768 screen is 512x384 pixels of 96 dpi, too small
# for the 700x550 picture, which would lose its top to an origin above the
# screen. The saver lowers the density to the largest that fits, 768/550, so
# the histogram's light cyan axis, 441 pixels long at 350 below the origin,
# shows about 616 device pixels long on row 489: the origin on the top row.
echo "Xft.dpi: 192" | xrdb -merge
start_saver || fail "the saver drew no frame at Xft.dpi 192"
dense_axis() {
  import -window root "$work/dense.png"
  read -r axis_row axis_length < <(convert "$work/dense.png" -depth 8 txt:- | awk -F'[(),:]+' '
    NR > 1 && $4 == 0 && $5 == 255 && $6 == 255 {
      y = $2 + 0; x = $1 + 0
      if (!(y in first) || x < first[y]) first[y] = x
      if (x > last[y]) last[y] = x
      count[y]++ }
    END { best = -1; for (y in count) if (best < 0 || count[y] > count[best]) best = y
          print best, (best < 0 ? 0 : last[best] - first[best] + 1) }')
  [ "$axis_row" -ge 487 ] && [ "$axis_row" -le 491 ] && [ "$axis_length" -ge 612 ] && [ "$axis_length" -le 620 ]
}
wait_until "$patience_s" dense_axis || true
xrdb -remove
echo "Xft.dpi 192: the histogram axis on row $axis_row, $axis_length pixels long"
[ "$axis_row" -ge 487 ] && [ "$axis_row" -le 491 ] && [ "$axis_length" -ge 612 ] && [ "$axis_length" -le 620 ] ||
  fail "at Xft.dpi 192 the picture is not at the largest density that fits, with its origin on the top row"
start=$(now_ms)
xdotool key a
expect_end "key at Xft.dpi 192" "$start"

# "/P" ends at once and never opens the display.
status=0
env -u DISPLAY timeout "$patience_s" "$saver" /p 1234 || status=$?
[ "$status" -eq 0 ] || fail "/p exited with status $status (124: still running)"

finish_run end-to-end
