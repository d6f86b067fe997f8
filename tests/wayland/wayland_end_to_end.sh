#!/usr/bin/env bash
# Runs the real program on a private headless sway, over a #336699 background
# that shows wherever it leaves an output uncovered: the saver shows the board
# on one output and black on the other, hides the pointer over both (also once
# an output is added), and the board changes with play; a key, a click and a
# motion each end it (a first motion report alone does not); SIGTERM and
# SIGHUP end it through its unload steps; a second instance ends at once; an
# output added or resized while it runs is covered; at output scale 2 its grid
# squares are 60 device pixels and its glyphs are drawn at that density;
# swayidle starts it; the dialog and the message box open as windows whose
# close request ends the program, and which answer keys by their symbols;
# sway going away ends the saver with one line and status 1; and sway logs no
# error about any of them.
#
# A headless sway has no input devices: velmoraq-test-input holds a keyboard
# and a pointer on its seat for the whole run, and types, clicks and moves.
# With VELMORAQ_TEST_SHOTS=DIR the screenshots are kept there as PNG files.
# Usage: wayland_end_to_end.sh path/to/velmoraq path/to/velmoraq-test-input
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq path/to/velmoraq-test-input" >&2
  exit 2
fi
here=$(dirname "$(realpath "$0")")
input_pid=""
idle_pid=""

# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$here/../end_to_end_helpers.sh"
begin_run
kill_at_end idle_pid
# shellcheck disable=SC2016  # expanded at the end
at_end 'kill $input_pid 2>/dev/null'
# Closing its input ends the input tool's hold on the seat first.
at_end 'exec 8>&-'
# check_scale_2 and check_frame.
source "$here/screen_checks.sh"

# CI installs sway, so there a missing one is a failure, not a reason to skip.
for tool in sway swaymsg swayidle grim; do
  command -v "$tool" >/dev/null || skip_or_fail "no $tool here (the $tool package)"
done

take_saver_turn || exit 1

# HEADLESS-1 stays at the origin when HEADLESS-2 comes, at its right.
start_private_sway "output HEADLESS-1 resolution 1920x1080 position 0 0" \
                   "output HEADLESS-2 resolution 1920x1080 position 1920 0" || exit 1
saver=$(sway_user_program "$(realpath "$1")")
input_tool=$(sway_user_program "$(realpath "$2")")

# The keyboard and pointer, held until its input closes.
mkfifo "$work/input.fifo"
as_sway_user "$input_tool" <"$work/input.fifo" >"$work/input.out" 2>"$work/input.err" &
input_pid=$!
exec 8>"$work/input.fifo"
if ! wait_until "$patience_s" grep -q '^ready$' "$work/input.out"; then
  cat "$work/input.err" >&2
  echo "velmoraq-test-input did not give sway a keyboard and a pointer" >&2
  exit 1
fi

# Sends one command to velmoraq-test-input and returns once sway has taken it.
input() {
  local done_before
  done_before=$(grep -c '^ok$' "$work/input.out" || true)
  ended "$input_pid" && { cat "$work/input.err" >&2; fail "velmoraq-test-input is gone"; return 1; }
  echo "$*" >&8
  input_done() { [ "$(grep -c '^ok$' "$work/input.out")" -gt "$done_before" ]; }
  wait_until "$patience_s" input_done || { cat "$work/input.err" >&2; fail "velmoraq-test-input did not do '$*'"; }
}

# Takes a screenshot of one output, as PPM.
shoot() {
  as_sway_user grim -t ppm -o "$1" - >"$2"
  [ -z "${VELMORAQ_TEST_SHOTS:-}" ] || convert "$2" "$VELMORAQ_TEST_SHOTS/$3.png"
}

# A checksum of one output's picture, which changes with each move the board
# shows there.
output_sum() { as_sway_user grim -t ppm -o "$1" - | md5sum; }

# Prints "background board black total" pixel counts of a screenshot: the
# background shows where nothing covers the output.
colours() { screen_colours "$1" 51,102,153; }

check_pointer_hidden() {
  local what=$1 shot=$2 x=$3 y=$4 shown
  shown=$(pointer_pixels "$shot" "$x" "$y")
  [ "$shown" -eq 0 ] || fail "the pointer shows over the saver on $what ($shown of its pixels at $x,$y)"
}

# Checks the last screenshot of an output: covered (no background, mostly
# black) and showing the board, or all black.
check_output() {
  local what=$1 shot=$2 expected=$3 background board black total
  read -r background board black total < <(colours "$shot")
  echo "$what: $background background, $board in the game colour, $black black, of $total pixels"
  [ "$background" -eq 0 ] || fail "$what is not covered ($background pixels of sway's background)"
  if [ "$expected" = board ]; then
    [ "$board" -ge 2000 ] || fail "$what shows no board ($board pixels in the game colour)"
    [ $((black * 2)) -gt "$total" ] || fail "$what is not mostly black"
  else
    [ "$black" -eq "$total" ] || fail "$what is not all black ($board in the game colour, $black black of $total)"
  fi
}

# True once the output's screenshot has no background left and, for "board",
# shows the board, for "black", no board: sway draws a surface once it has
# mapped it and given it the keyboard, so input sent after this reaches the
# saver.
shows() {
  local output=$1 expected=$2 background board
  shoot "$output" "$work/$output.ppm" "wait-$output"
  read -r background board _ _ < <(colours "$work/$output.ppm")
  [ "$background" -eq 0 ] || return 1
  case $expected in
    board) [ "$board" -ge 2000 ] ;;
    black) [ "$board" -eq 0 ] ;;
  esac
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
# once it has drawn its first frame and OUTPUT shows the board (or, with
# "covered", no background). Fails, and ends the saver, when it does not.
start_saver() {
  local what=$1 x=$2 y=$3 output=$4 expected=${5:-board}
  # Away from (0, 0), which the first-sample rule takes for "no position yet".
  swaymsg -q seat seat0 cursor set "$x" "$y"
  : >"$work/saver.log"
  as_sway_user VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log" &
  saver_pid=$!
  if ! wait_until "$patience_s" _first_frame_or_end "$saver_pid" "$work/saver.log" ||
    ! grep -q first-frame "$work/saver.log"; then
    fail "$what: the saver drew no frame"
    drop_saver
    return 1
  fi
  if ! await_holds_input "$saver_pid" "$work/saver.log"; then
    fail "$what: the saver never had the keyboard focus"
    drop_saver
    return 1
  fi
  if ! wait_until "$patience_s" shows "$output" "$expected"; then
    fail "$what: $output shows no $expected within $patience_s s"
    drop_saver
    return 1
  fi
}

# Ends a saver that should still run with a key, so the next case starts from
# a clean slate either way.
end_with_key() {
  local what=$1 start
  if ended "$saver_pid"; then
    fail "$what: the saver ended by itself"
    wait "$saver_pid" || true
    saver_pid=""
    return
  fi
  start=$(now_ms)
  input key 30
  expect_end "$what, then a key" "$start"
}

# The harness itself: sway's background on an output nothing covers, with the
# pointer showing on it, and a keyboard and a pointer on the seat
# (capabilities 3); otherwise every check below could pass on a blank screen, a
# pointer left showing would go unseen, or no input could reach the saver.
swaymsg -q seat seat0 cursor set 400 300
bare_with_pointer() {
  local background total
  shoot HEADLESS-1 "$work/bare.ppm" bare-HEADLESS-1
  read -r background _ _ total < <(colours "$work/bare.ppm")
  [ "$total" -eq $((1920 * 1080)) ] && [ "$background" -ge $((total - 64 * 64)) ] &&
    [ "$(pointer_pixels "$work/bare.ppm" 400 300)" -ge 10 ]
}
if ! wait_until "$patience_s" bare_with_pointer; then
  echo "the private sway does not show a 1920x1080 HEADLESS-1 in its background colour with the pointer on it" >&2
  exit 1
fi
if ! swaymsg -t get_seats | grep -q '"capabilities": 3,'; then
  swaymsg -t get_seats >&2
  echo "the seat has no keyboard and pointer" >&2
  exit 1
fi

# One output: the board on it, and play changing it. A second instance ends at
# once for any switch; one that ran instead would run on until `timeout` ends
# it. A key ends the first.
if start_saver "one output" 400 300 HEADLESS-1; then
  shoot HEADLESS-1 "$work/first.ppm" board
  check_output "HEADLESS-1" "$work/first.ppm" board
  check_pointer_hidden HEADLESS-1 "$work/first.ppm" 400 300
  changed() {
    shoot HEADLESS-1 "$work/later.ppm" later
    ! cmp -s "$work/first.ppm" "$work/later.ppm"
  }
  wait_until "$patience_s" changed || fail "the board did not change within $patience_s s"

  for switch in /s /c /a ""; do
    start=$(now_ms)
    status=0
    as_sway_user timeout "$patience_s" "$saver" ${switch:+"$switch"} || status=$?
    echo "second instance with '$switch': status $status after $(($(now_ms) - start)) ms"
    [ "$status" -eq 0 ] || fail "second instance with '$switch' exited with status $status (124: still running)"
  done
  ended "$saver_pid" && fail "a second instance ended the first one"

  start=$(now_ms)
  input key 30
  expect_end "key" "$start"
fi

if start_saver "click" 400 300 HEADLESS-1; then
  start=$(now_ms)
  input click
  expect_end "click" "$start"
fi

# The pointer rests at (400, 300) as the saver maps its surfaces there, so the
# compositor may report that as the pointer's entry. A quarter pixel further
# is a motion report at the same whole position: the first report, or one at
# the first position, and neither may end the saver. The next move must.
if start_saver "motion" 400 300 HEADLESS-1; then
  input move 0.25 0
  await_pointer_seen "$saver_pid" "$work/saver.log" || fail "motion: the saver had no pointer report"
  plays_on "$saver_pid" output_sum HEADLESS-1 || fail "the first motion report already ended the saver"
  start=$(now_ms)
  input move 40 30
  expect_end "motion" "$start"
fi

# The unload steps end with the stats line, so the line shows they ran.
for signal in TERM HUP; do
  start_saver "SIG$signal" 400 300 HEADLESS-1 || continue
  start=$(now_ms)
  kill -"$signal" "$saver_pid"
  expect_end "SIG$signal" "$start"
  grep -q 'velmoraq-stats: frames=' "$work/saver.log" || fail "SIG$signal ended the saver without its unload steps"
done

swaymsg -q output HEADLESS-1 resolution 3840x2160 scale 2
if start_saver "scale 2" 400 300 HEADLESS-1; then
  shoot HEADLESS-1 "$work/scale2.ppm" scale-2
  check_output "HEADLESS-1 at scale 2" "$work/scale2.ppm" board
  check_pointer_hidden "HEADLESS-1 at scale 2" "$work/scale2.ppm" 800 600
  check_scale_2 "$work/scale2.ppm"
  end_with_key "scale 2"
fi
swaymsg -q output HEADLESS-1 resolution 1920x1080 scale 1

# swayidle runs the saver once the seat has had no input for 2 s. The command
# keeps the saver's status. swayidle goes before the key, or it would start the
# saver again 2 s later, and by SIGKILL: while it waits for its command it
# takes no other signal.
our_savers() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$saver" ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" || continue
    ended "${proc#/proc/}" || echo "${proc#/proc/}"
  done
}
idle_log="$sway_home/idle-saver.log"
idle_status="$sway_home/idle-saver.status"
swaymsg -q seat seat0 cursor set 400 300
as_sway_user swayidle -w timeout 2 "VELMORAQ_STATS=1 '$saver' /s 2>'$idle_log'; echo \$? >'$idle_status'" 2>"$work/swayidle.log" &
idle_pid=$!
idle_saver=""
started_by_idle() { idle_saver=$(our_savers | head -n 1); [ -n "$idle_saver" ]; }
# A saver that ended at once leaves its status.
started_or_ended() { started_by_idle || [ -s "$idle_status" ]; }
if wait_until "$patience_s" started_or_ended && started_by_idle && await_first_frame "$idle_saver" "$idle_log"; then
  kill -KILL "$idle_pid"
  wait "$idle_pid" 2>/dev/null || true
  idle_pid=""
  wait_until "$patience_s" shows HEADLESS-1 board || fail "the saver swayidle started shows no board"
  start=$(now_ms)
  input key 30
  await_end "$idle_saver" "$start" || fail "a key did not end the saver swayidle started within $end_limit_ms ms"
  wait_until "$patience_s" test -s "$idle_status" || true
  [ "$(cat "$idle_status" 2>/dev/null)" = 0 ] ||
    fail "the saver swayidle started exited with status $(cat "$idle_status" 2>/dev/null)"
  echo "swayidle: its saver ended after $(($(now_ms) - start)) ms"
else
  fail "swayidle did not start the saver, or the saver drew no frame, within $patience_s s"
  cat "$idle_log" "$work/swayidle.log" >&2 2>/dev/null || true
fi
[ -z "$idle_pid" ] || { kill -KILL "$idle_pid"; wait "$idle_pid" 2>/dev/null || true; idle_pid=""; }
for pid in $(our_savers); do kill -9 "$pid"; done

# Where sway has the window titled TITLE: x y width height.
window_rect() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == sys.argv[1] and node.get("app_id") == "velmoraq":
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}

# The settings dialog (with /c or no switch) and the password message box are
# toplevel windows with their titles, of a fixed size, which sway floats, in a
# frame of their own. Dragging the title bar moves the window; the close box,
# and the compositor's close request, end the program with status 0.
while IFS='|' read -r -u 3 switch title; do
  : >"$work/saver.log"
  as_sway_user "$saver" ${switch:+"$switch"} 2>"$work/saver.log" &
  saver_pid=$!
  window() { swaymsg -q "[title=\"^$title\$\"] nop" 2>/dev/null; }
  window_or_end() { window || ended "$saver_pid"; }
  wait_until "$patience_s" window_or_end || true
  if ! window; then
    fail "'$switch' opened no window titled $title"
    swaymsg -t get_tree | grep '"name"' >&2 || true
    drop_saver
    continue
  fi
  swaymsg -q "[title=\"^$title\$\" floating] nop" 2>/dev/null ||
    fail "the window of '$switch' is not floating: its size is not fixed"
  shoot HEADLESS-1 "$work/dialog.ppm" "window${switch//\//-}"
  read -r x y w _ < <(window_rect "$title")
  check_frame "the window of '$switch'" "$work/dialog.ppm" "$x" "$y" "$w"
  if [ "$switch" = /c ]; then
    swaymsg -q seat seat0 cursor set $((x + w / 3)) $((y + 12))
    input press
    input move 100 60
    input release
    moved() { read -r mx my _ _ < <(window_rect "$title") && [ "$mx" -eq $((x + 100)) ] && [ "$my" -eq $((y + 60)) ]; }
    wait_until 10 moved || fail "dragging the title bar left the window at $(window_rect "$title"), not at $((x + 100)),$((y + 60))"
    read -r x y w _ < <(window_rect "$title")
    # The close box's middle: 3 pixels in from the border, 20 by 18.
    swaymsg -q seat seat0 cursor set $((x + w - 14)) $((y + 13))
    start=$(now_ms)
    input click
    expect_end "the close box of '$switch'" "$start"
    continue
  fi
  start=$(now_ms)
  swaymsg -q "[title=\"^$title\$\"] kill"
  expect_end "closing the window of '$switch'" "$start"
done 3<<'EOF'
/c|設定
|設定
/a|Velmoraq
EOF

# The dialogs take their keys by symbol, through the key map sway sends.
# Escape leaves the settings dialog open and Tab moves its focus, which its
# picture shows: the picture changing also proves the Escape before it was
# taken, and did not end the program. Space then clicks the focused button;
# in the message box Enter clicks OK.
dialog_picture() {
  as_sway_user grim -t ppm -g "$1" - | md5sum
}
while IFS='|' read -r -u 3 switch title moves ends what; do
  : >"$work/saver.log"
  as_sway_user "$saver" "$switch" 2>"$work/saver.log" &
  saver_pid=$!
  window() { swaymsg -q "[title=\"^$title\$\"] nop" 2>/dev/null; }
  window_or_end() { window || ended "$saver_pid"; }
  wait_until "$patience_s" window_or_end || true
  if ! window; then
    fail "'$switch' opened no window titled $title for the keys"
    drop_saver
    continue
  fi
  if [ -n "$moves" ]; then
    read -r x y w h < <(window_rect "$title")
    before=$(dialog_picture "$x,$y ${w}x$h")
    for key in $moves; do input key "$key"; done
    repainted() { [ "$(dialog_picture "$x,$y ${w}x$h")" != "$before" ] || ended "$saver_pid"; }
    wait_until "$patience_s" repainted || true
    if ended "$saver_pid"; then
      fail "$what: the program ended before the last key"
      drop_saver
      continue
    fi
    [ "$(dialog_picture "$x,$y ${w}x$h")" != "$before" ] || fail "$what: the keys before the last changed nothing"
  fi
  start=$(now_ms)
  input key "$ends"
  expect_end "$what" "$start"
done 3<<'EOF'
/c|設定|1 15|57|Escape, Tab, then Space on Cancel
/a|Velmoraq||28|Enter on OK in the message box
EOF

# Two outputs. One added while the saver runs is covered in black, and so is
# one that grows; the board stays where it was. The limit is generous for a
# busy machine; a saver that covers new outputs only as the next game begins,
# or never, still fails most runs: a game lasts half a minute on average.
covered_within() {
  local what=$1 output=$2 start
  start=$(now_ms)
  if wait_until 10 shows "$output" black; then
    echo "$what: covered after at most $(($(now_ms) - start)) ms"
  else
    fail "$what is not covered within 10 s"
  fi
  check_output "$what" "$work/$output.ppm" black
}
if start_saver "adding an output" 400 300 HEADLESS-1; then
  swaymsg -q create_output
  covered_within "HEADLESS-2, added" HEADLESS-2
  # sway shows its own pointer again when an output comes, until the client
  # under it hides it once more.
  hidden_again() {
    shoot HEADLESS-1 "$work/beside.ppm" board-beside-added
    [ "$(pointer_pixels "$work/beside.ppm" 400 300)" -eq 0 ]
  }
  wait_until 10 hidden_again || true
  check_output "HEADLESS-1 beside the added output" "$work/beside.ppm" board
  check_pointer_hidden "HEADLESS-1 once HEADLESS-2 came" "$work/beside.ppm" 400 300
  swaymsg -q output HEADLESS-2 resolution 2560x1440
  covered_within "HEADLESS-2, grown to 2560x1440" HEADLESS-2
  end_with_key "adding and growing HEADLESS-2"
else
  swaymsg -q create_output
fi
swaymsg -q output HEADLESS-2 resolution 1920x1080
if ! swaymsg -t get_outputs | grep -q '"name": "HEADLESS-2"'; then
  echo "sway made no second output" >&2
  exit 1
fi

# Started on two outputs: the board on the first that sway lists, HEADLESS-1,
# and HEADLESS-2 all black, with the pointer resting there hidden. A first
# report and then a motion there end the saver too.
if start_saver "two outputs" 2300 300 HEADLESS-1; then
  wait_until "$patience_s" shows HEADLESS-2 covered || true
  shoot HEADLESS-1 "$work/one.ppm" two-HEADLESS-1
  shoot HEADLESS-2 "$work/two.ppm" two-HEADLESS-2
  check_output "HEADLESS-1 of two" "$work/one.ppm" board
  check_pointer_hidden HEADLESS-2 "$work/two.ppm" 380 300
  check_output "HEADLESS-2 of two" "$work/two.ppm" black
  input move 0.25 0
  await_pointer_seen "$saver_pid" "$work/saver.log" || fail "on HEADLESS-2 the saver had no pointer report"
  plays_on "$saver_pid" output_sum HEADLESS-1 || fail "on HEADLESS-2 the first motion report already ended the saver"
  start=$(now_ms)
  input move 40 30
  expect_end "motion on HEADLESS-2" "$start"
fi

# sway going away: one line and status 1, at once.
if start_saver "sway going away" 400 300 HEADLESS-1 covered; then
  start=$(now_ms)
  kill -KILL "$sway_pid"
  wait "$sway_pid" 2>/dev/null || true
  sway_pid=""
  status=0
  await_end "$saver_pid" "$start" || fail "the saver still runs $end_limit_ms ms after sway went away"
  kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" || status=$?
  saver_pid=""
  lines=$(grep -v -c '^velmoraq-stats: ' "$work/saver.log" || true)
  echo "sway gone: status $status, $(grep -v '^velmoraq-stats: ' "$work/saver.log" | head -n 1)"
  [ "$status" -eq 1 ] || fail "with sway gone the saver exited with status $status, not 1"
  [ "$lines" -eq 1 ] || { fail "with sway gone the saver wrote $lines lines, not one"; cat "$work/saver.log" >&2; }
fi

# sway logs errors only, and none past its start-up's complaints about the
# missing DRM device (its notes on the outputs it configures are no errors),
# while the saver, the dialog and the message box come and go: an error there
# is one about them, as a client's wrong request.
complaints=$(grep -v -E '\[ERROR\] \[wlr\] \[(render/wlr_renderer|types/wlr_drm_lease_v1)\.c:[0-9]+\] |\[main\.c:[0-9]+\] Found config ' \
  "$sway_home/sway.log" || true)
[ -z "$complaints" ] || fail "sway logged:"$'\n'"$complaints"

finish_run "wayland end-to-end"
