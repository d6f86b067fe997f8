# shellcheck shell=bash
# Sourced by the saver benchmarks: the clock, a process's CPU time from /proc,
# and what the saver reports with VELMORAQ_STATS=1: its first frame, and at
# its end the frames it showed.

now_ns() { date +%s%N; }
# User plus system time the process (all its threads) has used, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# shellcheck disable=SC2034  # read by the scripts that source this
hz=$(getconf CLK_TCK)

# Waits up to SECONDS for the first-frame line in LOG while PID runs; prints
# when that frame was drawn, in nanoseconds since the epoch, or nothing.
first_frame_ns() {
  local log=$1 pid=$2 seconds=$3 state
  for _ in $(seq $((seconds * 40))); do
    grep -q first-frame "$log" && break
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || break
    [ "$state" = Z ] && break
    sleep 0.025
  done
  sed -n 's/.*first-frame-unix-ns=\([0-9]*\).*/\1/p' "$log"
}

# Prints the frames the saver showed and the seconds from its first frame to its
# end, from its last words in LOG.
frames_shown() {
  echo "$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' "$1") $(sed -n 's/.*seconds-since-first-frame=\([0-9.]*\).*/\1/p' "$1")"
}

# The most the process has held in memory so far (VmHWM), in KiB.
peak_rss_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

# The X server the benchmarks start stands for a desktop, whose screen has been
# drawn before any saver starts. A fresh Xvfb has never touched its frame
# buffer, and it would charge the first full-screen paint, about 40 ms of page
# faults in the server, to whichever program is first. Call draw_desktop once
# the server is up (start_private_xvfb keeps it from resetting, which would
# drop what was drawn).
draw_desktop() { xsetroot -solid '#2e4a62'; }

# take_saver_turn, shared with the end-to-end tests.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/saver-turn.sh"
