#!/usr/bin/env bash
# CPU and memory of the saver run two ways on a private 1920 x 1080 X server,
# one after the other: on its own (velmoraq /s, measured by saver_cpu.sh) and
# as the hack of the real xscreensaver daemon (velmoraq --root, drawing into the
# daemon's window). Prints one table: the program's CPU over the whole run and
# after start-up, the X server's CPU after start-up (percent of one core, from
# /proc) and the program's peak resident memory. Start-up (fonts, first game)
# is the first 5 s, counted from the start of the program or from blanking.
# Usage: bench/hosted_cpu.sh [path/to/velmoraq] [seconds]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
saver=$(realpath "${1:-$top/build/velmoraq}")
seconds=${2:-30}
settle=5
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -le "$settle" ]; then
  echo "usage: $(basename "$0") [path/to/velmoraq] [seconds, more than $settle]" >&2
  exit 2
fi
source "$top/tests/end_to_end_helpers.sh"
begin_run

# The run on its own is saver_cpu.sh's, which takes turns with the end-to-end
# tests itself.
"$top/bench/saver_cpu.sh" "$saver" "$seconds" >"$work/alone.txt"
alone_whole=$(sed -n 's/^CPU, whole run: *\([0-9.]*\) %.*/\1/p' "$work/alone.txt")
read -r alone_steady alone_x < <(sed -n 's/^CPU, after start-up: *\([0-9.]*\) % .*X server: \([0-9.]*\) %.*/\1 \2/p' "$work/alone.txt")
alone_mib=$(sed -n 's/^peak resident memory: *\([0-9.]*\) MiB.*/\1/p' "$work/alone.txt")
if [ -z "$alone_whole" ] || [ -z "$alone_steady" ] || [ -z "$alone_mib" ]; then
  cat "$work/alone.txt" >&2
  echo "$(basename "$0"): saver_cpu.sh printed figures this script does not know" >&2
  exit 1
fi

# The same figures under the daemon, from the moment it blanks.
start_private_xvfb "$work" 1920x1080 || exit 1
start_private_xscreensaver "$work" "$saver --root" || exit 1
start_ns=$(now_ns)
activate_private_xscreensaver || exit 1
hack=$(private_xscreensaver_hack_pids | head -n 1)
wait_until "$patience_s" runs_program "$hack" "$saver" || { echo "$(basename "$0"): the daemon runs $(readlink "/proc/$hack/exe")" >&2; exit 1; }
sleep "$settle"
steady_ticks=$(ticks "$hack")
steady_x_ticks=$(ticks "$xvfb_pid")
steady_ns=$(now_ns)
sleep $((seconds - settle))
end_ticks=$(ticks "$hack")
end_x_ticks=$(ticks "$xvfb_pid")
end_ns=$(now_ns)
hosted_kb=$(awk '/VmHWM/ {print $2}' "/proc/$hack/status")
deactivate_private_xscreensaver

awk -v hz="$hz" -v seconds="$seconds" -v settle="$settle" \
    -v aw="$alone_whole" -v as="$alone_steady" -v ax="$alone_x" -v am="$alone_mib" \
    -v t="$end_ticks" -v ns="$((end_ns - start_ns))" -v st="$((end_ticks - steady_ticks))" \
    -v xt="$((end_x_ticks - steady_x_ticks))" -v sns="$((end_ns - steady_ns))" -v kb="$hosted_kb" 'BEGIN {
  printf "Xvfb 1920x1080, %d s per run; CPU in %% of one core, after start-up = after the first %d s\n", seconds, settle
  printf "%-32s %10s %18s %18s %10s\n", "", "CPU, run", "CPU, after start", "X server, after", "peak RSS"
  printf "%-32s %8.2f %% %16.2f %% %16.2f %% %6.1f MiB\n", "velmoraq /s (its own window)", aw, as, ax, am
  printf "%-32s %8.2f %% %16.2f %% %16.2f %% %6.1f MiB\n", "velmoraq --root (xscreensaver)",
         100 * t / hz / (ns / 1e9), 100 * st / hz / (sns / 1e9), 100 * xt / hz / (sns / 1e9), kb / 1024
}'
