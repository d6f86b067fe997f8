#!/usr/bin/env bash
# What the saver's typical frame (a 700 x 550 board region, five moves a second)
# costs through X11Picture on a private 1920 x 1080 Xvfb: shared memory beside
# PutImage strips, paced as the saver is and then as fast as pictures go. CPU
# time is the scheduler's count for this program and for the X server.
# Usage: bench/x11_picture_cpu.sh [path/to/x11_picture_load] [seconds] [depth]
# (the screen's depth, 24 unless given: 16 shows what converting costs)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
load=$(realpath "${1:-$top/build/bench/x11_picture_load}")
seconds=${2:-30}
depth=${3:-24}
[ -x "$load" ] || { echo "$(basename "$0"): no program $load" >&2; exit 1; }
source "$top/tests/end_to_end_helpers.sh"
begin_run
start_private_xvfb "$work" "1920x1080x$depth" || exit 1

echo "paced, 5 frames a second for $seconds s:"
for mode in shm strips; do "$load" "$mode" $((seconds * 5)) 5 "$xvfb_pid"; done
echo "as fast as they go, 1000 frames:"
for _ in 1 2; do
  for mode in shm strips; do "$load" "$mode" 1000 0 "$xvfb_pid"; done
done
