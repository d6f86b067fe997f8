# Sourced by the end-to-end tests: counting failures, timing, and waiting for
# the program under test (its pid in saver_pid) to end. The caller sets
# failures=0 and saver_pid before using them.

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# True once the process has ended (a child that ended stays a zombie until waited for).
ended() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# Waits up to SECONDS for the program PID to report its first frame in LOG, as
# it does with VELMORAQ_STATS=1. Fails, showing the log, when no frame came or
# the program ended first.
await_first_frame() {
  local pid=$1 log=$2 seconds=$3
  for _ in $(seq $((seconds * 20))); do
    grep -q first-frame "$log" && return 0
    ended "$pid" && break
    sleep 0.05
  done
  grep -q first-frame "$log" && return 0
  cat "$log" >&2
  return 1
}

# Waits up to a second for the program to end; checks that it ended cleanly.
expect_end_within_a_second() {
  local what=$1 start=$2 status=0
  while ! ended "$saver_pid" && [ $(($(now_ms) - start)) -lt 1000 ]; do sleep 0.005; done
  if ! ended "$saver_pid"; then
    fail "$what did not end the program within a second"
    kill -9 "$saver_pid" 2>/dev/null || true
  fi
  wait "$saver_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: the program exited with status $status"
  saver_pid=""
  echo "$what: ended after $(($(now_ms) - start)) ms"
}
