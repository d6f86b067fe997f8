#!/usr/bin/env bash
# Runs velmoraq /s on a private headless sway at 1920 x 1080 and prints its CPU
# use (percent of one core, from /proc) and peak resident memory, its frames
# shown per second, and sway's own CPU while it composites the saver, beside
# sway's CPU with no client at all over as long. bench/saver_cpu.sh gives the
# same figures for the X11 front end on Xvfb at the same size.
# Usage: bench/wayland_cpu.sh [path/to/velmoraq] [seconds]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
saver=$(realpath "${1:-$top/build/velmoraq}")
seconds=${2:-30}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || [ ! -x "$saver" ]; then
  echo "usage: bench/wayland_cpu.sh [path/to/velmoraq] [seconds]" >&2
  exit 2
fi
settle=5 # start-up work (fonts, first game) is left out of the figures
source "$top/tests/end_to_end_helpers.sh"
begin_run
# Measured runs of savers take turns, so they do not share the cores.
take_saver_turn || exit 1
start_private_sway "output HEADLESS-1 resolution 1920x1080 position 0 0" || exit 1
program=$(sway_user_program "$saver")

sleep "$settle"
idle_ticks=$(ticks "$sway_pid")
sleep "$seconds"
idle_ticks=$(($(ticks "$sway_pid") - idle_ticks))

as_sway_user VELMORAQ_STATS=1 "$program" /s 2>"$work/saver.log" &
saver_pid=$!
[ -n "$(first_frame_ns "$work/saver.log" "$saver_pid" 60)" ] || {
  cat "$work/saver.log" >&2
  echo "wayland_cpu.sh: the saver drew no frame" >&2
  exit 1
}
sleep "$settle"
saver_ticks=$(ticks "$saver_pid")
sway_ticks=$(ticks "$sway_pid")
sleep "$seconds"
saver_ticks=$(($(ticks "$saver_pid") - saver_ticks))
sway_ticks=$(($(ticks "$sway_pid") - sway_ticks))
peak_kb=$(peak_rss_kb "$saver_pid")
kill -TERM "$saver_pid"
wait "$saver_pid" || true
saver_pid=""
read -r frames frame_seconds < <(frames_shown "$work/saver.log")

awk -v s="$seconds" -v hz="$hz" -v t="$saver_ticks" -v w="$sway_ticks" -v i="$idle_ticks" \
    -v kb="$peak_kb" -v frames="$frames" -v fs="$frame_seconds" -v settle="$settle" 'BEGIN {
  printf "velmoraq /s on headless sway 1920x1080, %d s after %d s of start-up\n", s, settle
  printf "CPU:                       %.2f %% of one core\n", 100 * t / hz / s
  printf "peak resident memory:      %.1f MiB\n", kb / 1024
  printf "frames shown per second:   %.2f\n", frames / fs
  printf "sway while it composites:  %.2f %% of one core (%.2f %% with no client)\n", 100 * w / hz / s, 100 * i / hz / s
}'
