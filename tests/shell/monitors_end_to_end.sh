#!/usr/bin/env bash
# Runs the real saver on a private Xorg with two 1920x1080 monitors side by side
# (the primary on the left) over a red root window, so any part of a monitor the
# saver leaves uncovered shows red: the saver covers both monitors in black with
# the board on the primary only, hides the pointer on both, stops for a motion, a
# key or a click on the secondary, covers a monitor plugged in or resized while
# it runs and goes on when that monitor is unplugged again.
# Usage: monitors_end_to_end.sh path/to/velmoraq
set -euo pipefail

saver=$(realpath "$1")

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$(dirname "$0")/../end_to_end_helpers.sh"
begin_run

# Without Xorg there is no second monitor to test on; CI has Xorg, so there a
# server that will not start is a failure, not a reason to skip.
[ "$(id -u)" -eq 0 ] || skip_or_fail "Xorg with the dummy driver runs only as root"
command -v Xorg >/dev/null || skip_or_fail "no Xorg (xserver-xorg-core)"
[ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
  skip_or_fail "no dummy video driver (xserver-xorg-video-dummy)"

take_saver_turn || exit 1
start_private_xorg "$work" || skip_or_fail "Xorg did not start here"

primary=1920x1080+0+0
secondary=1920x1080+1920+0

# Starts the saver and returns once it has drawn its first frame and holds the
# keyboard and pointer.
start_saver() {
  : >"$work/saver.log"
  VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"
}

# Ends a saver that should not have ended yet with a key, so the next case
# starts from a clean slate either way.
end_with_key() {
  local what=$1 start
  if ended "$saver_pid"; then
    fail "$what: the saver ended by itself"
    wait "$saver_pid" || true
    saver_pid=""
    return
  fi
  start=$(now_ms)
  xdotool key a
  expect_end "$what, then a key" "$start"
}

shoot() { import -window root "$work/shot.png"; }
# A checksum of the screen, which changes with each move the saver shows.
screen_sum() { import -window root rgb:- | md5sum; }

# Prints "red board black total" pixel counts for a region (WxH+X+Y) of the
# last screenshot: red is the uncovered root window.
colours() { screen_colours "$work/shot.png" 255,0,0 "$1"; }

# Checks a monitor of the last screenshot: covered (no red, mostly black) and
# showing the board or not.
check_monitor() {
  local what=$1 region=$2 board_expected=$3 red board black total
  read -r red board black total < <(colours "$region")
  echo "$what: $red red, $board in the game colour, $black black, of $total pixels"
  [ "$red" -eq 0 ] || fail "$what is not covered ($red red pixels)"
  [ $((black * 2)) -gt "$total" ] || fail "$what is not mostly black"
  if [ "$board_expected" = board ]; then
    [ "$board" -ge 2000 ] || fail "$what shows no board ($board pixels in the game colour)"
  else
    [ "$board" -eq 0 ] || fail "$what shows $board pixels in the game colour"
  fi
}

# The saver's windows as the X server sees them, for a failure that needs them.
show_windows() {
  xwininfo -root -children | grep -E '^ +0x' | grep -v '(has no name): ()  1x1' >&2 || true
}

# Number of visible pixels (alpha above zero) of the cursor the X server shows
# where the pointer is now; a hidden pointer has none. xdotool cannot ask, so
# ctypes asks XFixes for the cursor image.
cursor_pixels() {
  python3 - <<'EOF'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
image = xfixes.XFixesGetCursorImage(display) if display else None
if not image:
    sys.exit("cannot read the cursor image")
cursor = image.contents
print(sum(1 for i in range(cursor.width * cursor.height) if cursor.pixels[i] >> 24 & 0xff))
EOF
}

check_pointer_hidden() {
  local what=$1 visible
  visible=$(cursor_pixels) || { fail "$what: cannot read the cursor"; return; }
  [ "$visible" -eq 0 ] || fail "the pointer shows on $what ($visible visible cursor pixels)"
}

# Checks that the secondary, just plugged in or changed, gets covered while the
# game goes on. The limit is generous for a busy machine; a saver that covers
# new monitors only as the next game begins, or never, still fails most runs:
# a game lasts half a minute on average.
second_monitor_covered() {
  local what=$1 region=$2 start red=""
  start=$(now_ms)
  covered() {
    shoot
    read -r red _ _ _ < <(colours "$region")
    [ "$red" -eq 0 ]
  }
  if wait_until 10 covered; then
    echo "secondary $what: covered after at most $(($(now_ms) - start)) ms"
    check_monitor "the secondary $what" "$region" none
    return
  fi
  fail "the secondary $what is not covered within 10 s ($red red pixels)"
  show_windows
}

# The harness itself: red everywhere, also on a monitor plugged in after the
# root was painted, and a cursor that can be seen, until the saver covers them;
# otherwise the checks below would pass on a blank screen.
xsetroot -solid red
second_monitor_on
xdotool mousemove 2500 500
shoot
read -r red_left _ _ total_left < <(colours "$primary")
read -r red_right _ _ total_right < <(colours "$secondary")
pointer=$(cursor_pixels) || pointer=0
if [ "$red_left" -ne "$total_left" ] || [ "$red_right" -ne "$total_right" ] ||
  [ "$pointer" -eq 0 ]; then
  xrandr --listmonitors >&2
  echo "the private Xorg does not show red monitors and a pointer before the saver starts" >&2
  exit 1
fi

# Both monitors covered, the board on the primary only. Input on the secondary
# ends the saver; the pointer rests there until the plugging case.
start_saver || fail "the saver drew no frame"
# The covers and the first frame are on their way to the X server when the
# saver reports it: the screen is looked at until it shows them.
covers_both() {
  local red_primary board red_secondary
  shoot
  read -r red_primary board _ _ < <(colours "$primary")
  read -r red_secondary _ _ _ < <(colours "$secondary")
  [ "$red_primary" -eq 0 ] && [ "$board" -ge 2000 ] && [ "$red_secondary" -eq 0 ]
}
wait_until "$patience_s" covers_both || true
check_pointer_hidden "the secondary"
check_monitor "the primary" "$primary" board
check_monitor "the secondary" "$secondary" none
check_window_owner "the saver and its cover" "$saver_pid" 2
[ "$failures" -eq 0 ] || show_windows
# A report where the pointer rests is no move; the next move is.
xdotool mousemove 2500 500
await_pointer_seen "$saver_pid" "$work/saver.log" || fail "the saver never saw the report where the pointer rests"
plays_on "$saver_pid" screen_sum || fail "a report where the pointer rests ended the saver"
start=$(now_ms)
xdotool mousemove 3000 800
expect_end "motion on the secondary" "$start"

start_saver || fail "the saver drew no frame"
start=$(now_ms)
xdotool key a
expect_end "key with the pointer on the secondary" "$start"

start_saver || fail "the saver drew no frame"
start=$(now_ms)
xdotool click 1
expect_end "click on the secondary" "$start"

# Plugging and unplugging while the saver runs. The pointer stays on the primary:
# unplugging a monitor under it moves it, and that motion would end the saver.
second_monitor_off
xdotool mousemove 900 500
start_saver || fail "the saver drew no frame"
check_pointer_hidden "the primary"
second_monitor_on
second_monitor_covered "plugged in" "$secondary"
check_monitor "the primary after plugging in" "$primary" board
second_monitor_on 2560x1440
second_monitor_covered "grown to 2560x1440" 2560x1440+1920+0

second_monitor_off
# Two new pictures after the unplugging show that the saver has taken it and
# plays on; one that ended over it is caught by end_with_key.
plays_on "$saver_pid" screen_sum || true
if ! ended "$saver_pid"; then
  shoot
  check_monitor "the primary after unplugging" "$primary" board
fi
end_with_key "unplugging the secondary"

finish_run "monitors end-to-end"
