#!/usr/bin/env bash
# Runs the real saver on a private 1920 x 1080 X server for an hour (or SECONDS)
# and prints its resident memory at the start and the end, and for every
# INTERVAL its CPU use, the X server's, its resident memory and the frames it
# showed per second (one per move shown, a few more per finished game). Not for
# CI: it is there to show that nothing grows or slows down over a long run.
#
# The saver tells its frame count only at its end, so the per-interval rates
# are its write system calls (to the X server, from /proc) scaled by the whole
# run's frames per write call; the whole run's rate is exact.
# Usage: bench/soak.sh [path/to/velmoraq] [seconds] [interval]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
saver=$(realpath "${1:-$top/build/velmoraq}")
seconds=${2:-3600}
interval=${3:-60}
[ -x "$saver" ] || { echo "$(basename "$0"): no program at $saver" >&2; exit 2; }
for n in "$seconds" "$interval"; do
  [[ "$n" =~ ^[1-9][0-9]*$ ]] || { echo "$(basename "$0"): not a number of seconds: $n" >&2; exit 2; }
done
[ "$interval" -le "$seconds" ] || { echo "$(basename "$0"): interval longer than the run" >&2; exit 2; }

source "$top/tests/end_to_end_helpers.sh"
begin_run
start_private_xvfb "$work" 1920x1080 || exit 1

rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
write_calls() { awk '/syscw/ {print $2}' "/proc/$1/io"; }
# One line: nanoseconds, saver ticks, X server ticks, saver RSS in KiB, saver write calls.
sample() { echo "$(now_ns) $(ticks "$saver_pid") $(ticks "$xvfb_pid") $(rss_kb "$saver_pid") $(write_calls "$saver_pid")"; }

VELMORAQ_STATS=1 "$saver" /s 2>"$work/saver.log" &
saver_pid=$!
first_ns=$(first_frame_ns "$work/saver.log" "$saver_pid" 10)
[ -n "$first_ns" ] || { cat "$work/saver.log" >&2; echo "$(basename "$0"): no frame drawn" >&2; exit 1; }

sample >"$work/samples"
end=$(($(date +%s) + seconds))
while [ "$(date +%s)" -lt "$end" ]; do
  sleep "$interval"
  [ -d "/proc/$saver_pid" ] || { cat "$work/saver.log" >&2; echo "$(basename "$0"): the saver ended early" >&2; exit 1; }
  sample >>"$work/samples"
done

# A key press ends the saver as a person would; it then reports its frames.
xdotool key a
wait "$saver_pid" || true
saver_pid=""
read -r frames frame_seconds < <(frames_shown "$work/saver.log")
[ -n "$frames" ] || { cat "$work/saver.log" >&2; echo "$(basename "$0"): the saver reported no frames" >&2; exit 1; }

awk -v hz="$hz" -v frames="$frames" -v fs="$frame_seconds" -v first="$first_ns" '
{ t[NR] = $1; st[NR] = $2; xt[NR] = $3; rss[NR] = $4; w[NR] = $5 }
END {
  n = NR
  per_write = frames / (w[n] - w[1])
  printf "saver on Xvfb 1920x1080, %.0f s from its first frame, sampled every %.0f s\n", (t[n] - first) / 1e9, (t[2] - t[1]) / 1e9
  printf "%8s %10s %10s %9s %10s\n", "minute", "CPU %", "X CPU %", "RSS MiB", "frames/s"
  for (i = 2; i <= n; i++) {
    s = (t[i] - t[i - 1]) / 1e9
    printf "%8.1f %10.2f %10.2f %9.1f %10.2f\n", (t[i] - t[1]) / 6e10, 100 * (st[i] - st[i - 1]) / hz / s,
           100 * (xt[i] - xt[i - 1]) / hz / s, rss[i] / 1024, per_write * (w[i] - w[i - 1]) / s
  }
  s = (t[n] - t[1]) / 1e9
  printf "resident memory:  %.1f MiB after the first frame, %.1f MiB at the end\n", rss[1] / 1024, rss[n] / 1024
  printf "CPU, whole run:   %.2f %% of one core (X server: %.2f %%)\n", 100 * (st[n] - st[1]) / hz / s, 100 * (xt[n] - xt[1]) / hz / s
  printf "frames shown:     %d in %.1f s, %.2f per second (%.2f per write call)\n", frames, fs, frames / fs, per_write
}' "$work/samples"
