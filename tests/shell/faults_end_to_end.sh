#!/usr/bin/env bash
# Runs the real saver ("/s") on a private X server through what may befall it:
# a SIGKILL does not block the next start, a SIGSTOP and SIGCONT bring no burst
# of moves, a signal ignored at start stays ignored, no home, runtime folder,
# writable working folder or fontconfig setup still shows Japanese and writes
# nothing, a storm of input stops it once, twenty starts at once leave one
# running, the screen shrinking moves the next game inside it (on Xorg's dummy
# driver, as root: Xvfb cannot change its size), and the X server going away
# ends it at once with one line and status 1.
# Usage: faults_end_to_end.sh path/to/velmoraq [path/to/velmoraq-input-storm]
# Without the input storm tool (it needs XTest) the storm is left out.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1" ] || { [ $# -eq 2 ] && [ ! -x "$2" ]; }; then
  echo "usage: $(basename "$0") path/to/velmoraq [path/to/velmoraq-input-storm]" >&2
  exit 2
fi
saver=$(realpath "$1")
input_storm=${2:+$(realpath "$2")}
here=$(dirname "$(realpath "$0")")
others=()

source "$here/../end_to_end_helpers.sh"
begin_run
kill_at_end 'others[@]'
take_saver_turn || exit 1

mkdir "$work/xvfb"
start_private_xvfb "$work/xvfb" 1024x768 || exit 1

# Starts the saver with the given command before it (env, strace...), its stderr
# in saver.log, and returns once it has drawn its first frame and holds the
# keyboard and pointer.
start_saver() {
  : >"$work/saver.log"
  VELMORAQ_STATS=1 "$@" "$saver" /s 2>"$work/saver.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/saver.log" && await_holds_input "$saver_pid" "$work/saver.log"
}

# A checksum of the screen, which changes with each move the saver shows.
screen_sum() { import -window root rgb:- | md5sum; }

# True when the screen shows a whole board with Japanese glyphs on it; sets
# figures to what was found, among them the board's origin.
board_on_screen() {
  import -window root "$work/$1.png"
  figures=$(python3 "$here/../windows/screen_checks.py" board "$work/$1.png" 2>/dev/null)
}

# Checks that the board shows, waiting for the position to be drawn after the
# first frame; sets figures.
board_shown() {
  local what=$1
  if ! wait_until "$patience_s" board_on_screen "$what"; then
    figures=""
    fail "$what: the screen shows no board with its glyphs"
    return 1
  fi
  echo "$what: $figures" >&2
}

# Ends the running saver with a key; sets frames and seconds to the frames it
# counted and the seconds since its first frame.
stop_with_key() {
  local what=$1
  xdotool key a
  expect_end "$what" "$(now_ms)"
  [ "$(grep -c "frames=" "$work/saver.log")" -eq 1 ] || fail "$what: not one frames= line in the log"
  read -r frames seconds < <(sed -n 's/.*frames=\([0-9]*\) seconds-since-first-frame=\([0-9.]*\).*/\1 \2/p' \
    "$work/saver.log")
}

# SIGKILL, once the saver holds all it takes (its claim on the display, the
# screen, the keyboard and pointer), leaves nothing behind that blocks the next
# start.
start_saver || fail "the saver drew no frame before the SIGKILL"
kill -KILL "$saver_pid" 2>/dev/null || true
wait "$saver_pid" 2>/dev/null || true
saver_pid=""
if start_saver; then
  board_shown after-sigkill || true
  stop_with_key "after SIGKILL"
else
  fail "the saver did not start again after a SIGKILL"
fi

# A stopped saver goes on at its own pace: the moves it missed are not made up
# with a burst. A move shows for about 0.2 s, one frame each, some 5 frames a
# second of running time (6.5 allowed); a burst would add the 15 of the 3 s
# stop. A slower machine only shows fewer frames. After SIGCONT the screen must
# change again: a move comes every 0.2 s and a new game after a 2 s pause.
start_saver || fail "the saver drew no frame"
# A second of play first, so that the stop comes in the middle of a game; the
# 3 s that it lasts are what the count below allows for.
sleep 1
kill -STOP "$saver_pid" 2>/dev/null || true
sleep 3
kill -CONT "$saver_pid" 2>/dev/null || true
import -window root "$work/continued-early.ppm"
screen_changed() {
  import -window root "$work/continued-late.ppm"
  ! cmp -s "$work/continued-early.ppm" "$work/continued-late.ppm"
}
wait_until "$patience_s" screen_changed || fail "the saver did not go on after SIGCONT"
stop_with_key "after SIGSTOP and SIGCONT"
echo "SIGSTOP: $frames frames in $seconds s since the first, 3 s of them stopped"
awk -v f="$frames" -v s="$seconds" 'BEGIN { exit !(f <= 6.5 * (s - 3) + 3) }' ||
  fail "$frames frames in $seconds s with 3 s stopped: a burst after SIGCONT"

# A signal ignored by whoever started the saver stays ignored (SigIgn bit 0 is
# SIGHUP); the others still end it.
start_saver bash -c "trap '' HUP; exec \"\$@\"" - || fail "the saver drew no frame"
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$saver_pid/status")
(( (16#$ignored & 1) == 1 )) || fail "SIGHUP is no longer ignored (SigIgn $ignored)"
kill -HUP "$saver_pid" 2>/dev/null || true
plays_on "$saver_pid" screen_sum || fail "an ignored SIGHUP ended the saver"
start=$(now_ms)
kill -TERM "$saver_pid" 2>/dev/null || true
expect_end "SIGTERM with SIGHUP ignored" "$start"

# No home, no runtime folder, no fontconfig setup and a working folder nobody
# may write to (/proc, even for root): it still shows the board and its glyphs
# and opens nothing for writing but devices, /proc and the X server's socket.
: >"$work/saver.log"
(cd /proc && exec env -i DISPLAY="$DISPLAY" PATH="$PATH" FONTCONFIG_FILE="$work/no-fonts.conf" VELMORAQ_STATS=1 \
  strace -f -qq -o "$work/strace.log" \
  -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat \
  "$saver" /s 2>"$work/saver.log") &
saver_pid=$!
if await_first_frame "$saver_pid" "$work/saver.log"; then
  board_shown bare-environment || true
  xdotool key a
  expect_end "bare environment" "$(now_ms)"
  grep -E 'O_(WRONLY|RDWR|CREAT)|^[0-9]+ +(creat|mkdir|rename|unlink)' "$work/strace.log" |
    grep -vE '"/(dev|proc)/|"/tmp/\.X11-unix/' >"$work/writes" || true
  if [ -s "$work/writes" ]; then
    head -5 "$work/writes" >&2
    fail "the saver wrote outside /dev, /proc and the X socket"
  fi
else
  fail "the saver drew no frame without home, runtime folder and fontconfig setup"
fi

# A storm of input stops the saver once: one frames= line, status 0, no crash.
# The storm tool sends 6,000 motions, key presses and releases and clicks
# without waiting on the server (xdotool waits for each one, far too slow for a
# storm), and counts the key events the server hands the saver until its window
# goes. How many that is depends on how the kernel runs the storm against the
# saver, so what counts is that the storm reached it at all.
if [ -z "$input_storm" ]; then
  echo "SKIP: the input storm needs velmoraq-input-storm, built with XTest"
elif start_saver; then
  window=$(xdotool search --name '^Form1$' | head -1)
  start=$(now_ms)
  storm=$("$input_storm" --observe "${window:-0}" 6000) || fail "the input storm could not be made"
  expect_end "input storm" "$start"
  echo "input storm: $storm"
  if [[ $storm =~ ^sent=([0-9]+)\ ms=[0-9]+\ keys=([0-9]+)\  ]]; then
    [ "${BASH_REMATCH[2]}" -ge 1 ] || fail "the saver was given none of the storm's key events"
  else
    fail "the input storm tool said: $storm"
  fi
  [ "$(grep -c "frames=" "$work/saver.log")" -eq 1 ] || fail "the input storm did not give one frames= line"
else
  fail "the saver drew no frame before the input storm"
  kill -9 "$saver_pid" 2>/dev/null || true
  wait "$saver_pid" 2>/dev/null || true
  saver_pid=""
fi

# Twenty starts at the same moment, with every kind of switch: one claims the
# instance and keeps running (the saver, the settings dialog or the password
# message box) or, when the claimer was a preview, none does; all others end at
# once with status 0. They wait on one pipe and go when it closes. This shell
# holds the pipe open from the start, so none of them blocks in opening it, and
# lets them go once every one is waiting in its read, however long a busy
# machine takes to start twenty shells.
switches=(/s /c /a /p "" -s /S /C /A /P -c /x "/s 123" /c:123 /p 456 -S /s /c /a "")
mkfifo "$work/gate"
exec 8<>"$work/gate"
pids=()
for i in "${!switches[@]}"; do
  # shellcheck disable=SC2086 # an empty switch is no argument, "/s 123" two
  (exec 8>&-; read -r _ <"$work/gate" || true; exec "$saver" ${switches[$i]}) 2>"$work/twenty-$i.log" &
  pids+=($!)
done
others=("${pids[@]}")
all_at_the_gate() {
  local pid
  for pid in "${pids[@]}"; do [ "$(readlink "/proc/$pid/fd/0")" = "$work/gate" ] || return 1; done
}
wait_until "$patience_s" all_at_the_gate || fail "the twenty did not all come to the gate"
exec 8>&-
# All but the claimer end at once; how long "at once" is, a busy machine decides.
at_most_one_left() {
  local pid left=0
  for pid in "${pids[@]}"; do ended "$pid" || left=$((left + 1)); done
  [ "$left" -le 1 ]
}
wait_until "$patience_s" at_most_one_left || true
running=()
for i in "${!pids[@]}"; do
  if ended "${pids[$i]}"; then
    status=0
    wait "${pids[$i]}" || status=$?
    [ "$status" -eq 0 ] || fail "'${switches[$i]}' among twenty exited with status $status: $(head -c 200 "$work/twenty-$i.log")"
  else
    running+=("$i")
  fi
done
# shellcheck disable=SC2016  # the quotes are printed round the switch
echo "twenty at once: ${#running[@]} still running${running:+ ('${switches[${running[0]}]}')}"
[ "${#running[@]}" -le 1 ] || fail "${#running[@]} of twenty instances kept running"
if [ "${#running[@]}" -eq 0 ]; then
  echo "twenty at once: the claimer was a preview, which ends at once"
elif ! saver_holds_display "$DISPLAY"; then
  fail "the one instance left running holds no claim on $DISPLAY"
fi
for i in "${running[@]}"; do
  disown "${pids[$i]}"
  kill -9 "${pids[$i]}"
done
# shellcheck disable=SC2034  # read at the end through kill_at_end
others=()

# The primary monitor shrinks while the saver runs: its window follows at once,
# and the next game lies inside the new size. Xvfb has one fixed mode, so this
# runs on Xorg's dummy driver, which needs root.
if [ "$(id -u)" -ne 0 ] || ! command -v Xorg >/dev/null; then
  echo "SKIP: the screen size change needs root and Xorg's dummy driver"
else
  xvfb_display=$DISPLAY
  xvfb_runtime=$XDG_RUNTIME_DIR
  mkdir "$work/xorg"
  if ! start_private_xorg "$work/xorg"; then
    fail "Xorg did not start for the screen size change"
  elif start_saver; then
    board_shown before-resize || true
    before=$figures
    mode=$(_private_xorg_mode 1024x768) && xrandr --addmode DUMMY0 "$mode" &&
      xrandr --output DUMMY0 --mode "$mode" --fb 1024x768 || fail "xrandr could not shrink the screen"
    window=$(xdotool search --name '^Form1$' | head -1)
    window_size() { xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
    window_follows() { [ "$(window_size)" = 1024x768 ]; }
    wait_until "$patience_s" window_follows ||
      fail "the saver window is $(window_size) after the screen became 1024x768"
    # The game under way keeps its place; the next one moves. Games are some
    # 160 moves at five a second on average, but the game under way is more
    # likely a long one: in 100,000 random games, those of over 590 moves (two
    # minutes) held 0.4 % of all moves, those of over 1,200 moves 0.008 %, and
    # none reached 2,000. So the wait allows for 2,000 moves.
    start=$(now_ms)
    moved=""
    while [ $(($(now_ms) - start)) -lt 400000 ]; do
      if board_on_screen after-resize &&
        [ "$(grep -o 'origin=[0-9,]*' <<<"$figures")" != "$(grep -o 'origin=[0-9,]*' <<<"$before")" ]; then
        moved=yes
        break
      fi
      sleep 1
    done
    echo "screen size change: after $(($(now_ms) - start)) ms: ${figures:-no whole board}"
    [ -n "$moved" ] || fail "no game inside the 1024x768 screen within 400 s of the change"
    xdotool key a
    expect_end "after the screen size change" "$(now_ms)"
  else
    fail "the saver drew no frame on Xorg"
  fi
  [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null || true
  wait "$xorg_pid" 2>/dev/null || true
  xorg_pid=""
  export DISPLAY=$xvfb_display XDG_RUNTIME_DIR=$xvfb_runtime
fi

# The X server goes away while the saver plays: it ends at once with one line
# on stderr (besides its figures) and status 1, not by a signal and without a
# core file.
mkdir "$work/cores"
: >"$work/saver.log"
(cd "$work/cores" && ulimit -c unlimited && VELMORAQ_STATS=1 exec "$saver" /s) 2>"$work/saver.log" &
saver_pid=$!
await_first_frame "$saver_pid" "$work/saver.log" || fail "the saver drew no frame before the X server went away"
start=$(now_ms)
# Disowned, so the shell does not report the kill as a failure of its own.
disown "$xvfb_pid"
kill -KILL "$xvfb_pid"
await_end "$saver_pid" "$start" ||
  fail "the saver did not end within $end_limit_ms ms of the X server going away"
kill -9 "$saver_pid" 2>/dev/null || true
status=0
wait "$saver_pid" || status=$?
saver_pid=""
said=$(grep -v '^velmoraq-stats: ' "$work/saver.log" || true)
echo "X server gone: ended after $(($(now_ms) - start)) ms with status $status: $said"
[ "$status" -ne 0 ] && [ "$status" -lt 128 ] || fail "status $status after the X server went away"
[ "$(grep -c . <<<"$said")" -eq 1 ] && grep -q '^velmoraq: ' <<<"$said" ||
  fail "not one line of ours on stderr after the X server went away"
xvfb_pid=""
if [ -n "$(ls -A "$work/cores")" ]; then fail "a core file was left: $(ls "$work/cores")"; fi

finish_run "faults end-to-end"
