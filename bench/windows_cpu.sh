#!/usr/bin/env bash
# Runs velmoraq.scr /s under Wine, in a throw-away prefix, on a private
# 1920 x 1080 X server for 30 seconds and prints the size of the .scr and the CPU
# use (percent of one core, from /proc) of the saver's process, of the Wine
# server, of the prefix's other Wine processes and of the X server once start-up
# is over, then the frames shown per second, the time to the first frame and
# from a key press to the end.
# Usage: bench/windows_cpu.sh [path/to/velmoraq.scr] [seconds]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
settle=5   # start-up work (the Wine prefix's services, fonts, first game) is left out
if [ $# -gt 2 ] || [ ! -f "${1:-$top/build-windows/velmoraq.scr}" ] ||
   ! [[ "${2:-30}" =~ ^[0-9]+$ ]] || [ "${2:-30}" -le "$settle" ]; then
  echo "usage: $(basename "$0") [path/to/velmoraq.scr] [seconds, more than $settle]" >&2
  exit 2
fi
scr=$(realpath "${1:-$top/build-windows/velmoraq.scr}")
seconds=${2:-30}
source "$top/tests/end_to_end_helpers.sh"
begin_run

start_private_xvfb "$work" 1920x1080 || exit 1
# Just before WINEPREFIX points into the work folder: a run that ends sooner
# leaves the caller's own prefix alone.
at_end stop_private_wine
start_private_wine "$work" || exit 1

# Every process of the prefix but the saver and the server: explorer.exe (the
# desktop), services.exe, winedevice.exe and the like.
other_wine_pids() {
  grep -lzx "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null |
    awk -F/ -v saver="$saver_pid" -v server="$server_pid" '$3 != saver && $3 != server { print $3 }'
}

# CPU ticks so far of the saver, the server, the other Wine processes together
# and the X server, with the time they were read at.
sample() {
  local pid others=0
  for pid in "${other_pids[@]}"; do others=$((others + $(ticks "$pid" 2>/dev/null || echo 0))); done
  echo "$(ticks "$saver_pid") $(ticks "$server_pid") $others $(ticks "$xvfb_pid") $(now_ns)"
}

start_ns=$(now_ns)
VELMORAQ_STATS=1 wine "$scr" /s 2>"$work/saver.log" &
saver_pid=$!
# The first program of a new prefix starts its services first.
first_ns=$(first_frame_ns "$work/saver.log" "$saver_pid" 60)
[ -n "$first_ns" ] || { cat "$work/saver.log" >&2; echo "no frame drawn" >&2; exit 1; }
server_pid=$(private_wineserver_pid) || { echo "no Wine server for $WINEPREFIX" >&2; exit 1; }

sleep "$settle"
mapfile -t other_pids < <(other_wine_pids)
read -r steady_saver steady_server steady_others steady_x steady_ns < <(sample)
sleep $((seconds - settle))
read -r end_saver end_server end_others end_x end_ns < <(sample)

key_ns=$(now_ns)
xdotool key a
wait "$saver_pid" || true
exit_ns=$(now_ns)
saver_pid=""
read -r frames frame_seconds < <(frames_shown "$work/saver.log")

awk -v size="$(stat -c %s "$scr")" -v hz="$hz" -v ns="$((end_ns - start_ns))" -v sns="$((end_ns - steady_ns))" \
    -v whole="$end_saver" -v saver="$((end_saver - steady_saver))" -v server="$((end_server - steady_server))" \
    -v others="$((end_others - steady_others))" -v count="${#other_pids[@]}" -v x="$((end_x - steady_x))" \
    -v frames="$frames" -v fs="$frame_seconds" -v first="$((first_ns - start_ns))" -v key="$((exit_ns - key_ns))" '
  function percent(t, n) { return 100 * t / hz / (n / 1e9) }
  BEGIN {
    printf "velmoraq.scr under Wine on Xvfb 1920x1080, %.1f s\n", ns / 1e9
    printf "velmoraq.scr size:          %d bytes (%.1f KiB)\n", size, size / 1024
    printf "CPU, whole run:             %.2f %% of one core (the saver process)\n", percent(whole, ns)
    printf "CPU, after start-up:        %.2f %% of one core (the saver process)\n", percent(saver, sns)
    printf "  wineserver:               %.2f %%\n", percent(server, sns)
    printf "  other Wine processes:     %.2f %% (%d of them)\n", percent(others, sns), count
    printf "  X server:                 %.2f %%\n", percent(x, sns)
    if (fs > 0) printf "frames shown per second:    %.2f (%d in %.1f s; one per move shown)\n", frames / fs, frames, fs
    else print "frames shown per second:    not reported"
    printf "start to first frame:       %.0f ms (a Wine start included)\n", first / 1e6
    printf "key press to process end:   %.1f ms (an xdotool start included)\n", key / 1e6
  }'
