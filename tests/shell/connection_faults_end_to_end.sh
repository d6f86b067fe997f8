#!/usr/bin/env bash
# Starts the real program against X displays and launchers that misbehave, and
# checks that it never waits for ever, and that every failure is one line of
# ours and status 1:
# - a display that takes the connection and never answers the set-up, answers
#   one byte, or answers garbage (a listener of the test's own on a private
#   display number): /s, /c and --root give up; SIGTERM ends the wait at once;
# - stderr a pipe whose reader has gone: the line is lost, the status is not
#   (no death by SIGPIPE), with DISPLAY unset, no server, a bad window id, and
#   on Wayland at the first statistics line;
# - too few descriptors (ulimit -n): the line says so, on X and on Wayland (on
#   a private headless sway; left out where there is none);
# - an X server at its client limit: its reason in our line, none of libxcb's;
# - a launcher that left SIGTERM (and SIGINT) ignored: SIGTERM ends the saver.
# Usage: connection_faults_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
saver=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/../end_to_end_helpers.sh"
begin_run
take_saver_turn || exit 1

mkdir "$work/xvfb"
# The smallest client limit Xvfb takes, for the test to fill.
start_private_xvfb "$work/xvfb" 800x600 -maxclients 64 || exit 1
real_display=$DISPLAY

# Runs COMMAND..., which becomes the program; sets status and leaves its stderr
# in $work/line.log. A program that has not ended within patience_s is killed:
# it waits for ever, which is a failure of its own.
run_to_end() {
  local what=$1
  shift
  "$@" >/dev/null 2>"$work/line.log" &
  saver_pid=$!
  wait_until "$patience_s" ended "$saver_pid" || fail "$what: the program still waits after $patience_s s"
  kill -9 "$saver_pid" 2>/dev/null || true
  status=0
  wait "$saver_pid" || status=$?
  saver_pid=""
  echo "$what: status $status: $(head -c 300 "$work/line.log")"
}

# The last run ended with status 1 and one line of ours that holds TEXT.
expect_one_line() {
  local what=$1 text=$2
  [ "$status" -eq 1 ] || fail "$what: status $status"
  [ "$(wc -l <"$work/line.log")" -eq 1 ] && grep -q '^velmoraq: ' "$work/line.log" ||
    fail "$what: not one line of ours"
  grep -qF -- "$text" "$work/line.log" || fail "$what: the line does not say \"$text\""
}

# A listener on display number N's abstract socket, where xcb looks first.
# MODE: silent (takes the connection, never answers), byte (answers one byte),
# garbage (answers a set-up header that promises 256 KB and sends no more),
# closing (answers garbage and hangs up). Each connection taken is a line in
# $work/MODE.log, so the test knows when the program waits.
start_listener() {
  local mode=$1
  python3 - "$mode" "$work/$mode.log" <<'EOF' &
import socket, sys, time
mode, log = sys.argv[1], sys.argv[2]
answers = {"silent": b"", "byte": b"\x01",
           "garbage": b"\x01\x00\x0b\x00\x00\x00\xff\xff", "closing": b"\x07" * 40}
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
number = 600
while True:
    try:
        listener.bind("\0/tmp/.X11-unix/X%d" % number)
        break
    except OSError:
        number += 1
listener.listen(16)
with open(log, "w") as out:
    print(number, file=out, flush=True)
held = []
while True:
    connection, _ = listener.accept()
    connection.sendall(answers[mode])
    if mode == "closing":
        connection.close()
    else:
        held.append(connection)
    with open(log, "a") as out:
        print("taken", file=out, flush=True)
EOF
  listener_pid=$!
  kill_at_end listener_pid
  wait_until "$patience_s" test -s "$work/$mode.log" || { fail "the $mode listener did not start"; return 1; }
  listener_display=":$(head -n 1 "$work/$mode.log")"
}
taken() { grep -c taken "$1" || true; }

# A display that never finishes the set-up counts as absent after 10 s: the
# patience of run_to_end is far longer, so a program that waits for ever fails.
hung_cases=(
  "silent /s"
  "silent /c"
  "silent --root"
  "byte /s"
  "garbage /s"
)
for mode in silent byte garbage; do
  start_listener "$mode" || continue
  for row in "${hung_cases[@]}"; do
    read -r row_mode switch <<<"$row"
    [ "$row_mode" = "$mode" ] || continue
    run_to_end "a display that answers $mode, $switch" env -u WAYLAND_DISPLAY DISPLAY="$listener_display" "$saver" "$switch"
    expect_one_line "a display that answers $mode, $switch" "did not answer within 10 s"
  done
  if [ "$mode" = silent ]; then
    # SIGTERM while the program waits for the set-up: it ends at once.
    before=$(taken "$work/silent.log")
    env -u WAYLAND_DISPLAY DISPLAY="$listener_display" "$saver" /s 2>"$work/line.log" &
    saver_pid=$!
    taken_more() { [ "$(taken "$work/silent.log")" -gt "$before" ] || ended "$saver_pid"; }
    wait_until "$patience_s" taken_more || fail "the program never connected to the silent display"
    start=$(now_ms)
    kill -TERM "$saver_pid"
    expect_end "SIGTERM while waiting for the set-up" "$start"
  fi
  kill "$listener_pid" 2>/dev/null || true
  wait "$listener_pid" 2>/dev/null || true
done
# Garbage and a hang-up: xcb sees at once that this is no X server.
start_listener closing && {
  run_to_end "a display that answers garbage and hangs up" env -u WAYLAND_DISPLAY DISPLAY="$listener_display" "$saver" /s
  expect_one_line "a display that answers garbage and hangs up" "cannot open the X display"
  kill "$listener_pid" 2>/dev/null || true
  wait "$listener_pid" 2>/dev/null || true
}

# stderr a pipe whose reader has gone. The launcher (python, which ignores
# SIGPIPE itself) puts SIGPIPE back to its default, as a shell leaves it.
broken_stderr() {
  python3 -c '
import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 2)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}
# A display number nobody listens on: the listener's, now gone.
nobody=$listener_display
# Each row: what, the environment changes (env's arguments), the program's
# arguments, the status its line comes with.
broken_cases=(
  "DISPLAY unset|-u DISPLAY -u WAYLAND_DISPLAY|/s|1"
  "no server on the display|-u WAYLAND_DISPLAY DISPLAY=$nobody|/s|1"
  "a window id that is none|-u WAYLAND_DISPLAY|-window-id nonsense|2"
  "a window id that names no window|-u WAYLAND_DISPLAY|-window-id 0x1|1"
)
for row in "${broken_cases[@]}"; do
  IFS='|' read -r what changes args expected <<<"$row"
  status=0
  # shellcheck disable=SC2086  # the changes and arguments are words
  broken_stderr env $changes "$saver" $args >/dev/null || status=$?
  echo "$what, stderr broken: status $status"
  [ "$status" -eq "$expected" ] || fail "$what, stderr broken: status $status, not $expected (141 is death by SIGPIPE)"
done

# Too few descriptors: each limit below what the program needs to start. A
# descriptor that CTest or the turn lock leaves open would count against the
# limit before the program's loader even runs (at 4 it then cannot open a
# library), so the saver starts with the standard three only.
limited_x_saver() {
  local fd
  for fd in /proc/self/fd/*; do
    fd=${fd##*/}
    [ "$fd" -gt 2 ] && eval "exec $fd>&-"
  done
  ulimit -n "$1" && exec env -u WAYLAND_DISPLAY "$saver" /s
}
# The sanitizers' runtime needs descriptors of its own: with none left,
# UndefinedBehaviorSanitizer cannot probe an object's memory for its check of
# virtual calls and reports a fault where there is none. The limits are looked
# at in the plain build only.
tight_limits_x="4 5 6"
tight_limits_wayland="6 7 8"
if grep -q __ubsan_handle "$saver"; then
  echo "too few descriptors: not looked at under the sanitizers"
  tight_limits_x=""
  tight_limits_wayland=""
fi
for limit in $tight_limits_x; do
  what="ulimit -n $limit on X"
  run_to_end "$what" limited_x_saver "$limit"
  expect_one_line "$what" "too many open files (ulimit -n is $limit)"
done

# A launcher that ignores SIGTERM and SIGINT (trap '', a shell's background
# job) hands both on as ignored: SIGTERM must end the saver all the same.
for switch in /s --root; do
  what="SIGTERM ignored by the launcher, $switch"
  : >"$work/stats.log"
  VELMORAQ_STATS=1 sh -c "trap '' TERM INT && exec \"\$0\" $switch" "$saver" 2>"$work/stats.log" &
  saver_pid=$!
  await_first_frame "$saver_pid" "$work/stats.log" || fail "$what: no first frame"
  start=$(now_ms)
  kill -TERM "$saver_pid"
  expect_end "$what" "$start"
done

# An X server at its client limit refuses with a reason, which libxcb would
# print on a line of its own: the test's own clients fill the server, then the
# program must carry the reason in its line.
python3 - "${real_display#:}" "$work/full" <<'EOF' &
import socket, sys, time
number, flag = sys.argv[1], sys.argv[2]
held = []
while True:
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect("\0/tmp/.X11-unix/X" + number)
    # Set-up request: little-endian, protocol 11.0, no authorisation.
    s.sendall(b"l\x00\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00")
    status = s.recv(1)
    if status != b"\x01":
        break
    held.append(s)
open(flag, "w").write("%d\n" % len(held))
time.sleep(3600)
EOF
filler_pid=$!
kill_at_end filler_pid
if wait_until "$patience_s" test -s "$work/full"; then
  echo "the X server is full after $(cat "$work/full") clients of the test"
  run_to_end "an X server at its client limit" env -u WAYLAND_DISPLAY "$saver" /s
  expect_one_line "an X server at its client limit" "refused the connection: Maximum number of clients reached"
else
  fail "the test could not fill the X server"
fi
kill "$filler_pid" 2>/dev/null || true
wait "$filler_pid" 2>/dev/null || true

# Wayland: too few descriptors for the connection (6), for a picture's memory
# (7) and for libwayland's copy of it as it sends it (8); stderr broken when
# the first statistics line comes.
if ! command -v sway >/dev/null; then
  [ -z "${CI:-}" ] || fail "no sway here (the sway package)"
  echo "SKIP: the Wayland cases need sway"
elif ! start_private_sway "output HEADLESS-1 resolution 1280x720"; then
  fail "sway did not start"
else
  wayland_saver=$(sway_user_program "$saver")
  limited_wayland_saver() { ulimit -n "$1" && as_sway_user "$wayland_saver" /s; }
  for limit in $tight_limits_wayland; do
    what="ulimit -n $limit on Wayland"
    run_to_end "$what" limited_wayland_saver "$limit"
    expect_one_line "$what" "too many open files (ulimit -n is $limit)"
  done
  # The saver cannot be heard with its stderr gone: strace shows its writes
  # there, and how it ends.
  what="Wayland saver with stderr broken"
  strace_log="$XDG_RUNTIME_DIR/strace.log"
  as_sway_user strace -f -qq -o "$strace_log" -e trace=write -e signal=SIGPIPE \
    python3 -c '
import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 2)
os.execvp(sys.argv[1], sys.argv[1:])' env VELMORAQ_STATS=1 "$wayland_saver" /s &
  saver_pid=$!
  wrote_stats() { grep -q 'write(2, "velmoraq-stats: first-frame' "$strace_log" 2>/dev/null || ended "$saver_pid"; }
  wait_until "$patience_s" wrote_stats || fail "$what: no first statistics line"
  if ended "$saver_pid"; then
    status=0
    wait "$saver_pid" || status=$?
    saver_pid=""
    fail "$what: it ended at its first statistics line, status $status (141 is death by SIGPIPE)"
  else
    # SIGTERM to the saver itself, strace's child: its pid begins the line
    # strace wrote for the write, and strace ends with its status.
    start=$(now_ms)
    kill -TERM "$(grep -m 1 'write(2, "velmoraq-stats: first-frame' "$strace_log" | cut -d ' ' -f 1)"
    expect_end "$what, then SIGTERM" "$start"
  fi
fi

finish_run "connection faults end-to-end"
