#!/usr/bin/env bash
# Runs a cross-built program through an emulator (qemu-user for arm64) on a
# private native Xvfb: the saver shows the whole board and a key ends it; then
# the real xscreensaver daemon runs it as its hack (--root), where it shows
# the board and ends with the unblanking. The native build's end-to-end tests
# cover the rest: this one shows that the other architecture's program, its
# libraries and its built-in font draw and take input at all.
# Usage: emulated_end_to_end.sh path/to/velmoraq EMULATOR [EMULATOR-ARGUMENT...]
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $(basename "$0") path/to/velmoraq EMULATOR [EMULATOR-ARGUMENT...]" >&2
  exit 2
fi
saver=$(realpath "$1")
shift
emulator_program=$(command -v "$1") || { echo "$(basename "$0"): no emulator $1" >&2; exit 2; }
emulator=("$(realpath "$emulator_program")" "${@:2}")
hack_pid=""

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$(dirname "$0")/../end_to_end_helpers.sh"
begin_run
kill_at_end hack_pid
take_saver_turn || exit 1
start_private_xvfb "$work" 1024x768 || exit 1
unset XSCREENSAVER_WINDOW

# Pixels of a screenshot in the game colour, RGB(255, 255, 100 to 254), black,
# and all.
count_pixels() {
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 | awk '
    { total++
      if ($1 == 255 && $2 == 255 && $3 >= 100 && $3 <= 254) board++
      if ($1 + $2 + $3 == 0) black++ }
    END { print board + 0, black + 0, total + 0 }'
}

# The saver on its own: the first frame and the grabs are reported as in the
# native build, and the whole grid of ten lines each way, at full size on this
# screen, shows on a mostly black screen.
VELMORAQ_STATS=1 "${emulator[@]}" "$saver" /s 2>"$work/saver.log" &
saver_pid=$!
if await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"; then
  wait_until "$patience_s" shows_grid root "$work/shot.png" || true
  read -r board black total < <(count_pixels "$work/shot.png")
  echo "the emulated saver: $board pixels in the game colour, $black black, of $total"
  [ "$board" -ge 2000 ] || fail "the screenshot shows no board ($board pixels in the game colour)"
  [ $((black * 2)) -gt "$total" ] || fail "the screenshot is not mostly black"
  check_grid "the emulated saver" "$work/shot.png" 1024 768 3
  check_window_owner "the emulated saver" "$saver_pid" 1
  start=$(now_ms)
  xdotool key a
  expect_end "key" "$start"
else
  fail "the emulated saver drew no frame or took no input"
fi

# Under the daemon, which runs hacks as an ordinary user: as root, user nobody
# must reach the program through every directory above it.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  id -u nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to run the xscreensaver daemon as" >&2; exit 77; }
  as_user=(runuser -u nobody --)
fi
"${as_user[@]}" test -r "$saver" ||
  { fail "user $("${as_user[@]}" id -un) cannot read $saver; every directory above it needs o+x"; finish_run; }
start_private_xscreensaver "$work" "${emulator[*]} $saver --root" || exit 1
if activate_private_xscreensaver; then
  hack_pid=$(private_xscreensaver_hack_pids | head -n 1)
  # The daemon's child runs the emulator once it has exec'd.
  wait_until "$patience_s" runs_program "$hack_pid" "${emulator[0]}" ||
    fail "the daemon runs $(readlink "/proc/$hack_pid/exe") instead of ${emulator[0]}"
  board=0 black=0 total=0
  board_under_daemon() {
    import -window root "$work/daemon.png"
    read -r board black total < <(count_pixels "$work/daemon.png")
    [ "$board" -ge 2000 ]
  }
  wait_until "$patience_s" board_under_daemon || true
  echo "the emulated hack under xscreensaver: $board pixels in the game colour, $black black, of $total"
  [ "$board" -ge 2000 ] || fail "under xscreensaver the screen shows no board ($board pixels in the game colour)"
  [ $((black * 2)) -gt "$total" ] || fail "under xscreensaver the screen is not mostly black"
  start=$(now_ms)
  deactivate_private_xscreensaver
  await_end "$hack_pid" "$start" || fail "the hack still runs $end_limit_ms ms after the daemon unblanked"
  echo "the emulated hack ended $(($(now_ms) - start)) ms after the unblanking"
  hack_pid=""
else
  fail "the daemon started no hack"
fi

finish_run "emulated end-to-end"
