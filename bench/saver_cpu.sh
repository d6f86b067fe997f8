#!/usr/bin/env bash
# Runs the real saver on a private 1920 x 1080 X server for 30 seconds and prints
# its CPU use (percent of one core, from /proc), its peak resident memory, the
# frames it showed per second (one per move shown, a few more per finished game),
# the time from start to its first drawn frame, and the time from a key press to
# the end of the process; then, traced for 10 s more, what each shown move asks
# of the system and of the X server (see bench/x_calls.sh). Goals: CPU under 1%
# of one core, stop under 50 ms.
# Usage: bench/saver_cpu.sh [path/to/velmoraq] [seconds]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
saver=$(realpath "${1:-$top/build/velmoraq}")
seconds=${2:-30}
settle=5   # start-up work (fonts, first game) is left out of the steady figure
traced=10
source "$top/tests/end_to_end_helpers.sh"
source "$top/bench/x_calls.sh"
begin_run
# It takes turns with the end-to-end tests, whose savers would share the CPU.
take_saver_turn || exit 1
start_private_xvfb "$work" 1920x1080 || exit 1
draw_desktop

start_ns=$(now_ns)
VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log" &
saver_pid=$!
first_ns=$(first_frame_ns "$work/saver.log" "$saver_pid" 10)
[ -n "$first_ns" ] || { cat "$work/saver.log" >&2; echo "no frame drawn" >&2; exit 1; }

sleep "$settle"
steady_ticks=$(ticks "$saver_pid")
steady_x_ticks=$(ticks "$xvfb_pid")
steady_ns=$(now_ns)
sleep $((seconds - settle))
end_ticks=$(ticks "$saver_pid")
end_x_ticks=$(ticks "$xvfb_pid")
end_ns=$(now_ns)
peak_kb=$(awk '/VmHWM/ {print $2}' "/proc/$saver_pid/status")
read -r calls writes polls reads replies sent < <(x_calls "$saver_pid" "$traced" "$work")

# xdotool's own start-up is part of the key-press figure; it is printed beside it.
xdotool_ns=$(now_ns); xdotool getmouselocation >/dev/null; xdotool_ns=$(($(now_ns) - xdotool_ns))
key_ns=$(now_ns)
xdotool key a
wait "$saver_pid" || true
exit_ns=$(now_ns)
saver_pid=""
read -r frames frame_seconds < <(frames_shown "$work/saver.log")

awk -v t="$((end_ticks))" -v hz="$hz" -v ns="$((end_ns - start_ns))" \
    -v st="$((end_ticks - steady_ticks))" -v sns="$((end_ns - steady_ns))" \
    -v xt="$((end_x_ticks - steady_x_ticks))" \
    -v kb="$peak_kb" -v frames="$frames" -v fs="$frame_seconds" \
    -v first="$((first_ns - start_ns))" -v key="$((exit_ns - key_ns))" -v xd="$xdotool_ns" \
    -v traced="$traced" -v calls="$calls" -v writes="$writes" -v polls="$polls" -v reads="$reads" \
    -v replies="$replies" -v sent="$sent" 'BEGIN {
  printf "saver on Xvfb 1920x1080, %.1f s\n", ns / 1e9
  printf "CPU, whole run:            %.2f %% of one core\n", 100 * t / hz / (ns / 1e9)
  printf "CPU, after start-up:       %.2f %% of one core (X server: %.2f %%)\n", 100 * st / hz / (sns / 1e9), 100 * xt / hz / (sns / 1e9)
  printf "peak resident memory:      %.1f MiB\n", kb / 1024
  printf "frames shown per second:   %.2f (%d in %.1f s; one per move shown)\n", frames / fs, frames, fs
  printf "start to first frame:      %.0f ms\n", first / 1e6
  printf "key press to process end:  %.1f ms (of which xdotool start-up about %.1f ms)\n", key / 1e6, xd / 1e6
  moves = frames / fs * traced
  printf "per shown move (%d s traced): %.1f system calls, %.2f writes, %.2f polls, %.2f reads, %.2f round trips, %.0f bytes sent\n", traced, calls / moves, writes / moves, polls / moves, reads / moves, replies / moves, sent / moves
}'
