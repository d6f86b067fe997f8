#!/usr/bin/env bash
# Puts the saver beside two classic xscreensaver hacks on one private
# 1920 x 1080 X server, one program after the other: velmoraq /s, velmoraq
# --root (hosted, drawing into the root window), velmoraq.scr /s under Wine in a
# throw-away prefix, then phosphor --root and maze --root. Each is left alone
# for 5 s of start-up (counted from our first drawn frame, or from the start of
# a classic hack), then measured for 30 s or the seconds given, then traced
# with strace for 10 s more. Prints two tables. The first: the program's CPU
# and the X server's over the measured stretch (percent of one core, from the
# scheduler's counts of every thread), the program's peak resident memory and
# its proportional memory at the end, and for ours these as multiples of
# phosphor's; the Wine server has a row of its own. The second, from the
# trace (see bench/x_calls.sh): what the program asks of the system and of the
# X server, per second, and for ours per shown move (about one a move):
# system calls, writes to the X connection, round trips (replies the server
# sent) and bytes sent to it. Then the frames each of ours showed per second.
# The hacks' child processes (phosphor's text source) are not counted.
# Usage: bench/versus_classics.sh [path/to/velmoraq] [path/to/velmoraq.scr] [seconds]
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
settle=5   # start-up work (fonts, first game, Wine's services) is left out
traced=10  # strace slows what it traces: the calls are counted after the CPU
hacks=/usr/libexec/xscreensaver
usage() {
  echo "usage: $(basename "$0") [path/to/velmoraq] [path/to/velmoraq.scr] [seconds measured after $settle s of start-up]" >&2
  exit 2
}
[ $# -le 3 ] || usage
saver=${1:-$top/build/velmoraq}
scr=${2:-$top/build-windows/velmoraq.scr}
seconds=${3:-30}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
[ -f "$saver" ] && [ -x "$saver" ] || usage
saver=$(realpath "$saver")
[ ! -f "$scr" ] || scr=$(realpath "$scr")

run_pid=""
source "$top/tests/end_to_end_helpers.sh"
source "$top/bench/x_calls.sh"
begin_run
kill_at_end run_pid

# --root means the root window only while no host hands over a window of its own.
unset XSCREENSAVER_WINDOW
start_private_xvfb "$work" 1920x1080 || exit 1
draw_desktop
# The hacks read their settings from ~/.xscreensaver; a home of their own keeps
# this user's out of the figures.
mkdir "$work/home"

# One row of the table a line, tab-separated: the program, whether it is ours,
# its CPU and the X server's (percent of one core), its peak memory (KiB), its
# frames shown per second, its proportional memory at the end (KiB, shared
# pages divided among the processes that map them), then what the trace
# counted in its 10 s (x_calls: system calls, writes, polls, reads, replies,
# bytes sent); "-" where there is no figure, and a note in place of the
# figures for a program that could not run.
rows=$work/rows
row() { local IFS=$'\t'; echo "$*" >>"$rows"; }

percent() { awk -v t="$1" -v ns="$2" 'BEGIN { printf "%.3f", 100 * t / ns }'; }

# Nanoseconds the process has run, all its threads, from the scheduler's own
# count, far finer than the clock ticks of /proc/PID/stat.
cpu_ns() { cat "/proc/$1/task/"*/schedstat 2>/dev/null | awk '{ ns += $1 } END { print ns + 0 }'; }

# Sleeps through the measured stretch and prints, for each PID given, its CPU
# over that stretch, then the X server's, then the first PID's peak memory and
# its proportional memory now (KiB); prints nothing when one of them ended
# meanwhile.
measure() {
  local pid before=() after=() start end i
  for pid in "$@" "$xvfb_pid"; do before+=("$(cpu_ns "$pid")"); done
  start=$(now_ns)
  sleep "$seconds"
  for pid in "$@" "$xvfb_pid"; do ended "$pid" && return 0; after+=("$(cpu_ns "$pid")"); done
  end=$(now_ns)
  for i in "${!before[@]}"; do echo -n "$(percent $((after[i] - before[i])) $((end - start))) "; done
  echo "$(peak_rss_kb "$1") $(awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup")"
}

# What PID asks of the system and of the X server while traced: x_calls'
# six totals, or six "-" when it ended meanwhile.
calls() {
  local counted
  counted=$(x_calls "$1" "$traced" "$work")
  if ended "$1"; then echo "- - - - - -"; else echo "$counted"; fi
}

# Stops the script with NAME's log when it ended before it was measured.
measured() {
  [ -n "$2" ] && return 0
  cat "$work/$1.log" >&2
  echo "$(basename "$0"): $1 ended before it was measured" >&2
  exit 1
}

# True once PID has ended (a child that ended stays a zombie until waited for).
ended() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# Gives run_pid up to 5 s to end after the nudge that was sent, then kills it.
reap_run() {
  for _ in $(seq 100); do ended "$run_pid" && break; sleep 0.05; done
  kill -9 "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
}

# Frames the saver showed per second, from its last words in LOG.
frame_rate() {
  local frames frame_seconds
  read -r frames frame_seconds < <(frames_shown "$1")
  awk -v f="$frames" -v s="$frame_seconds" 'BEGIN { if (f != "" && s > 0) printf "%.2f", f / s; else print "-" }'
}

# Starts one of our programs with its stats on, waits for its first frame and
# for the start-up after it. Fails with its log when nothing is drawn.
start_ours() {
  local name=$1 wait_s=$2
  shift 2
  VELMORAQ_STATS=1 "$@" 2>"$work/$name.log" &
  run_pid=$!
  if [ -z "$(first_frame_ns "$work/$name.log" "$run_pid" "$wait_s")" ]; then
    cat "$work/$name.log" >&2
    echo "$(basename "$0"): $name drew no frame" >&2
    return 1
  fi
  sleep "$settle"
}

# 1. On its own, full screen. It takes turns with the end-to-end tests.
take_saver_turn || exit 1
start_ours alone 10 "$saver" /s || exit 1
read -r cpu x kb pss < <(measure "$run_pid")
measured alone "$kb"
read -r -a counted < <(calls "$run_pid")
kill -TERM "$run_pid"
reap_run
exec 9>&-
row "velmoraq /s" ours "$cpu" "$x" "$kb" "$(frame_rate "$work/alone.log")" "$pss" "${counted[@]}"

# 2. Hosted, in the root window, as a host would run it there.
start_ours hosted 10 "$saver" --root || exit 1
read -r cpu x kb pss < <(measure "$run_pid")
measured hosted "$kb"
read -r -a counted < <(calls "$run_pid")
kill -TERM "$run_pid"
reap_run
row "velmoraq --root" ours "$cpu" "$x" "$kb" "$(frame_rate "$work/hosted.log")" "$pss" "${counted[@]}"

# 3. The Windows build under Wine. Only a key press ends it in the Windows way,
# with its last words said.
if [ ! -f "$scr" ]; then
  row "velmoraq.scr /s (Wine)" ours "not built"
elif ! command -v wine >/dev/null; then
  row "velmoraq.scr /s (Wine)" ours "not built (no Wine)"
else
  # Just before WINEPREFIX points into the work folder: a run that ends sooner
  # leaves the caller's own prefix alone.
  at_end stop_private_wine
  start_private_wine "$work" || exit 1
  # The first program of a new prefix starts its services first.
  start_ours scr 60 wine "$scr" /s || exit 1
  server_pid=$(private_wineserver_pid) || { echo "$(basename "$0"): no Wine server for $WINEPREFIX" >&2; exit 1; }
  read -r cpu server x kb pss < <(measure "$run_pid" "$server_pid")
  measured scr "$kb"
  server_kb=$(peak_rss_kb "$server_pid")
  xdotool key a
  reap_run
  row "velmoraq.scr /s (Wine)" ours "$cpu" "$x" "$kb" "$(frame_rate "$work/scr.log")" "$pss" - - - - - -
  row "  its wineserver" - "$server" - "$server_kb" - - - - - - - -
  stop_private_wine
  unset WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
fi

# 4 and 5. The classics, as xscreensaver's demo or a desktop would run them.
for hack in phosphor maze; do
  if [ ! -x "$hacks/$hack" ]; then
    row "$hack --root" classic "not installed (xscreensaver-data-extra)"
    continue
  fi
  HOME="$work/home" "$hacks/$hack" --root 2>"$work/$hack.log" &
  run_pid=$!
  sleep "$settle"
  read -r cpu x kb pss < <(measure "$run_pid")
  measured "$hack" "$kb"
  read -r -a counted < <(calls "$run_pid")
  kill -TERM "$run_pid"
  reap_run
  row "$hack --root" classic "$cpu" "$x" "$kb" - "$pss" "${counted[@]}"
done

awk -F'\t' -v seconds="$seconds" -v settle="$settle" -v traced="$traced" '
  { name[NR] = $1; kind[NR] = $2; cpu[NR] = $3; x[NR] = $4; kb[NR] = $5; fps[NR] = $6; pss[NR] = $7
    calls[NR] = $8; writes[NR] = $9; replies[NR] = $12; sent[NR] = $13
    if ($1 == "phosphor --root" && NF > 3) { base_cpu = $3; base_kb = $5; base_pss = $7 } }
  function times(a, b) { return (b > 0 && a != "-") ? sprintf("%.2fx", a / b) : "-" }
  function mib(k) { return k == "-" || k == "" ? "-" : sprintf("%.1f MiB", k / 1024) }
  function per(v, d, f) { return v == "-" || v == "" || d == "-" || d <= 0 ? "-" : sprintf(f, v / d) }
  END {
    printf "Xvfb 1920x1080; each program measured for %d s after %d s of start-up; CPU in %% of one core\n", seconds, settle
    printf "%-24s %9s %9s %11s %11s %9s %9s %9s\n", "", "CPU", "X server", "peak RSS", "PSS", "CPU vs", "RSS vs", "PSS vs"
    printf "%-24s %9s %9s %11s %11s %9s %9s %9s\n", "", "", "", "", "", "phosphor", "phosphor", "phosphor"
    for (i = 1; i <= NR; i++) {
      if (x[i] == "") { printf "%-24s %s\n", name[i], cpu[i]; continue }
      printf "%-24s %7.3f %% %9s %11s %11s", name[i], cpu[i], x[i] == "-" ? "-" : sprintf("%.3f %%", x[i]), mib(kb[i]), mib(pss[i])
      if (kind[i] == "ours") printf " %9s %9s %9s", times(cpu[i], base_cpu), times(kb[i], base_kb), times(pss[i], base_pss)
      printf "\n"
    }
    printf "\nTraced for %d s more with strace: per second, and per shown move (frames shown, about one a move)\n", traced
    printf "%-24s %9s %9s %9s %9s | %9s %9s %9s %9s\n", "", "calls/s", "writes/s", "trips/s", "bytes/s", "calls", "writes", "trips", "bytes"
    for (i = 1; i <= NR; i++) {
      if (x[i] == "" || calls[i] == "-" || calls[i] == "") continue
      moves = kind[i] == "ours" && fps[i] != "-" ? fps[i] * traced : "-"
      printf "%-24s %9s %9s %9s %9s | %9s %9s %9s %9s\n", name[i],
        per(calls[i], traced, "%.1f"), per(writes[i], traced, "%.1f"), per(replies[i], traced, "%.1f"), per(sent[i], traced, "%.0f"),
        per(calls[i], moves, "%.1f"), per(writes[i], moves, "%.2f"), per(replies[i], moves, "%.2f"), per(sent[i], moves, "%.0f")
    }
    printf "\n"
    for (i = 1; i <= NR; i++)
      if (kind[i] == "ours" && x[i] != "")
        printf "%s: %s frames shown per second (about one per move shown)\n", name[i], fps[i]
  }' "$rows"
