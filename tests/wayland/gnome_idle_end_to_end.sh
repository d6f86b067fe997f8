#!/usr/bin/env bash
# Runs velmoraq-idle, the GNOME idle starter, on a private headless Mutter
# (tests/wayland/mutter_session.sh) with a real GNOME session manager
# (gnome-session, its built-in session management, no components) on the same
# session bus, and the saver installed beside it:
# - wrong arguments: one line and status 2; no session bus, a bus without
#   GNOME's idle monitor, no saver beside it: one line and status 1;
# - gnome-session starts it from the package's autostart entry copied into
#   ~/.config/autostart;
# - an idle inhibitor held by a real process (gnome-session-inhibit) keeps the
#   saver from starting while the session is idle far past the idle time, and
#   releasing it lets the saver start once the session has been idle for the
#   idle time again, as GNOME counts it afresh at a release;
# - input ends the saver, and the next idle period starts it again;
# - SIGTERM ends the starter at once and its saver with it, through the
#   saver's own stop steps; SIGKILL to the starter ends its saver too;
# - Mutter going away ends the starter with one line and status 1.
# The waits are for what the starter and the saver report with
# VELMORAQ_STATS=1, and for the idle time Mutter reports, never for a time.
# Usage: gnome_idle_end_to_end.sh path/to/velmoraq path/to/velmoraq-idle
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq path/to/velmoraq-idle" >&2
  exit 2
fi
here=$(dirname "$(realpath "$0")")
idle_ms=2000

source "$here/../end_to_end_helpers.sh"
source "$here/mutter_session.sh"
begin_run
idle_pid=""
kill_at_end idle_pid

# CI installs them, so there a missing one is a failure, not a reason to skip.
for tool in mutter weston-eventdemo dbus-daemon xprop gdbus gnome-session-inhibit; do
  command -v "$tool" >/dev/null || skip_or_fail "no $tool here"
done
[ -x /usr/libexec/gnome-session-binary ] || skip_or_fail "no gnome-session-binary here"
/usr/bin/python3 -c 'import dbus' 2>/dev/null || skip_or_fail "no python3-dbus here"

# Runs the starter with ARGS in ENV (an env command line); prints its status
# and checks that it wrote one line starting "velmoraq-idle: " that matches
# PATTERN.
# Usage: one_line_and_status WHAT STATUS PATTERN ENV... -- ARGS...
one_line_and_status() {
  local what=$1 expected=$2 pattern=$3 status=0
  shift 3
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  env -i "${environment[@]}" "$@" >"$work/out.log" 2>&1 </dev/null || status=$?
  echo "$what: status $status: $(head -c 300 "$work/out.log")"
  [ "$status" -eq "$expected" ] || fail "$what: status $status, not $expected"
  [ "$(wc -l <"$work/out.log")" -eq 1 ] && grep -q "^velmoraq-idle: .*$pattern" "$work/out.log" ||
    fail "$what: not one line about '$pattern': $(head -c 300 "$work/out.log")"
}

# The starter runs the saver beside it, so both go into one folder.
mkdir "$work/bin" "$work/alone" "$work/empty"
install -m 755 "$(realpath "$1")" "$work/bin/velmoraq"
install -m 755 "$(realpath "$2")" "$work/bin/velmoraq-idle"
install -m 755 "$(realpath "$2")" "$work/alone/velmoraq-idle"
plain=(PATH=/usr/bin:/bin HOME="$work")
while read -r what arguments; do
  # shellcheck disable=SC2086  # the arguments are words
  one_line_and_status "$what" 2 'usage: velmoraq-idle \[SECONDS\]' "${plain[@]}" -- "$work/bin/velmoraq-idle" $arguments
done <<'ARGUMENTS'
zero 0
not-a-number five
a-sign -5
two-arguments 5 6
ARGUMENTS

# What to use instead is named, for the desktops where the starter has nothing
# to watch.
instead='swayidle.*xscreensaver'
one_line_and_status no-session-bus 1 "no session bus.*$instead" "${plain[@]}" XDG_RUNTIME_DIR="$work/empty" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/empty/bus" -- "$work/bin/velmoraq-idle" 2
dbus-daemon --session --address="unix:path=$work/bare-bus" --nofork >"$work/bare-bus.log" 2>&1 &
bare_bus=$!
kill_at_end bare_bus
wait_until "$patience_s" test -S "$work/bare-bus" || fail "the bare session bus did not start"
one_line_and_status no-idle-monitor 1 "no GNOME idle monitor.*$instead" "${plain[@]}" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bare-bus" -- "$work/bin/velmoraq-idle" 2
one_line_and_status no-saver-beside 1 "no saver to run at $work/alone/velmoraq" "${plain[@]}" \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bare-bus" -- "$work/alone/velmoraq-idle" 2
kill "$bare_bus"
wait "$bare_bus" 2>/dev/null || true

take_saver_turn || exit 1
start_mutter_session "$work/bin/velmoraq" "$work/bin/velmoraq-idle"

# GNOME's session manager, as a GNOME session runs it but with no components
# and no autostart applications: it refuses to run without a system bus, for
# which a bus of the test's own stands in (it asks logind there, and goes on
# without). It reads session files from XDG_CONFIG_HOME, not XDG_DATA_HOME.
mkdir -p "$home/config/gnome-session/sessions" "$home/config/autostart"
printf '[GNOME Session]\nName=Velmoraq test\nRequiredComponents=\n' \
  >"$home/config/gnome-session/sessions/velmoraq-test.session"
# A user turns the starter on by copying the package's autostart entry into
# ~/.config/autostart: here the entry as the package makes it, naming the
# starter in the home, with an idle time that no case reaches. The system's
# autostart folder stays out of the run.
sed -e "s|@BINDIR@|$home|" -e '/^Exec=/s|$| 3600|' "$here/../../packaging/gnome/velmoraq-idle.desktop.in" \
  >"$home/config/autostart/velmoraq-idle.desktop"
[ ${#user[@]} -eq 0 ] || chown -R 65534:65534 "$home/config"
session+=(XDG_CONFIG_HOME="$home/config" XDG_CURRENT_DESKTOP=GNOME
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$runtime/system_bus")
as_user dbus-daemon --session --address="unix:path=$runtime/system_bus" --nofork >"$home/system-bus.log" 2>&1 &
pids+=($!)
wait_until "$patience_s" test -S "$runtime/system_bus" || { echo "no stand-in system bus" >&2; exit 1; }
as_user /usr/libexec/gnome-session-binary --builtin --session=velmoraq-test --autostart="$home/config/autostart" \
  --disable-acceleration-check >"$home/gnome-session.log" 2>&1 &
pids+=($!)
idle_inhibited() {
  (as_user gdbus call --session --dest org.gnome.SessionManager --object-path /org/gnome/SessionManager \
    --method org.gnome.SessionManager.IsInhibited 8) 2>/dev/null | grep -q "$1"
}
if ! wait_until "$patience_s" idle_inhibited false; then
  cat "$home/gnome-session.log" >&2
  echo "gnome-session did not start" >&2
  exit 1
fi

# GNOME starts the starter from the copied entry.
autostarted=""
kill_at_end autostarted
autostarted_runs() {
  local pid
  for pid in $(pgrep -u 65534 -x velmoraq-idle); do
    runs_program "$pid" "$home/velmoraq-idle" && autostarted=$pid && return 0
  done
  return 1
}
if wait_until "$patience_s" autostarted_runs; then
  echo "autostart: gnome-session runs $(tr '\0' ' ' <"/proc/$autostarted/cmdline")"
  grep -qx "$home/velmoraq-idle 3600 " <(tr '\0' ' ' <"/proc/$autostarted/cmdline"; echo) ||
    fail "autostart: gnome-session runs $(tr '\0' ' ' <"/proc/$autostarted/cmdline")"
else
  fail "autostart: gnome-session does not start velmoraq-idle from the entry in ~/.config/autostart"
fi

# Mutter's idle time, in ms.
idle_time() {
  (as_user gdbus call --session --dest org.gnome.Mutter.IdleMonitor --object-path /org/gnome/Mutter/IdleMonitor/Core \
    --method org.gnome.Mutter.IdleMonitor.GetIdletime) | sed -n 's/.*uint64 \([0-9]*\).*/\1/p'
}
idle_past() { [ "$(idle_time)" -ge "$1" ]; }

log=$work/idle.log
: >"$log"
# How many lines of the log match PATTERN.
count() { grep -c -- "$1" "$log" || true; }
# The line number of the Nth line that matches PATTERN; empty when there is none.
line_of() { { grep -n -- "$1" "$log" || true; } | sed -n "$2p" | cut -d: -f1; }
# True once the log has N lines matching PATTERN, or the starter has ended.
has_or_ended() { [ "$(count "$1")" -ge "$2" ] || ended "$idle_pid"; }
# Waits for the Nth line matching PATTERN; fails with the log when it does not come.
await_line() {
  local what=$1 pattern=$2 n=$3
  wait_until "$patience_s" has_or_ended "$pattern" "$n" || true
  [ "$(count "$pattern")" -ge "$n" ] && return 0
  fail "$what: no line '$pattern' (number $n)"
  cat "$log" >&2
  return 1
}

# Waits for the Nth saver start, its first frame, and its hold on the
# keyboard and pointer; checks that it is the saver beside the starter.
await_saver() {
  local what=$1 n=$2 pid
  await_line "$what" 'saver-started' "$n" || return 1
  pid=$(grep -- 'saver-started' "$log" | sed -n "${n}s/.*pid=\([0-9]*\).*/\1/p")
  wait_until "$patience_s" runs_program "$pid" "$home/velmoraq" ||
    fail "$what: the starter runs $(readlink "/proc/$pid/exe" 2>/dev/null) instead of $home/velmoraq"
  await_line "$what" 'velmoraq-stats: first-frame' "$n" || return 1
  await_hand_over "$log" "$pid" "$n" motion || fail "$what: the saver never held the keyboard and pointer"
}

# Types until the Nth saver has ended, as the first key after Xwayland first
# gets Mutter's keyboard focus may reach no window at all.
end_saver_by_keys() {
  local what=$1 n=$2
  ended_or_key() { [ "$(count 'saver-ended')" -ge "$n" ] || ended "$idle_pid" || { input key 30 && false; }; }
  wait_until "$patience_s" ended_or_key || true
  if [ "$(count 'saver-ended')" -lt "$n" ]; then
    fail "$what: keys do not end the saver"
    return 1
  fi
  [ "$(grep -- 'saver-ended' "$log" | sed -n "${n}p")" = "velmoraq-idle-stats: saver-ended status=0" ] ||
    fail "$what: $(grep -- 'saver-ended' "$log" | sed -n "${n}p")"
}

# An application holds an idle inhibitor from before the starter runs, as a
# video playing would. The session stays idle three idle times long: in that
# time the saver would have started, had the inhibitor been ignored by the
# starter or by Mutter, which stops its idle watches while idle is inhibited.
# It holds the inhibitor while its command runs, and ending the command
# releases it. Neither holds the saver turn's lock.
as_user gnome-session-inhibit --inhibit idle --reason "a video plays" sleep 100000 >/dev/null 2>&1 9>&- &
inhibitor=$!
pids+=("$inhibitor")
inhibited_command=""
kill_at_end inhibited_command
inhibited_command_runs() { inhibited_command=$(pgrep -P "$inhibitor"); }
wait_until "$patience_s" inhibited_command_runs || fail "gnome-session-inhibit runs no command"
wait_until "$patience_s" idle_inhibited true || fail "gnome-session-inhibit holds no idle inhibitor"
as_user VELMORAQ_STATS=1 "$home/velmoraq-idle" $((idle_ms / 1000)) 2>>"$log" &
idle_pid=$!
await_line start-up 'velmoraq-idle-stats: watching' 1 || exit 1
wait_until "$patience_s" idle_past $((3 * idle_ms)) || fail "inhibited: Mutter's idle time does not grow"
echo "inhibited: idle for $(idle_time) ms, $(count 'saver-started') saver start(s)"
# The release is reported after whatever the bus brought before it, so a
# start that the inhibitor failed to stop shows before this line, however
# slowly the starter runs.
changes=$(count 'velmoraq-idle-stats: inhibitors decision=')
kill "$inhibited_command"
await_line released 'velmoraq-idle-stats: inhibitors decision=' $((changes + 1)) || exit 1
released=$(line_of 'velmoraq-idle-stats: inhibitors decision=' $((changes + 1)))
first_start=$(line_of 'saver-started' 1)
if [ -n "$first_start" ] && [ "$first_start" -lt "$released" ]; then
  fail "inhibited: the saver started while an application inhibited idle"
fi
# Released: GNOME counts the idle time afresh, and so the saver starts once
# the session has been idle for the idle time since.
if await_saver released 1; then
  echo "released: $(grep -m1 -- 'saver-started' "$log")"
  end_saver_by_keys "input ends the saver" 1 && echo "input ends the saver: $(grep -m1 -- 'saver-ended' "$log")"
fi

# The next idle period starts it again.
if await_saver "next idle period" 2; then
  echo "next idle period: $(grep -- 'saver-started' "$log" | sed -n 2p)"
  # SIGTERM ends the starter at once, and its saver through the saver's stop
  # steps, whose last is the frames line.
  saver=$(grep -- 'saver-started' "$log" | sed -n '2s/.*pid=\([0-9]*\).*/\1/p')
  start=$(now_ms)
  kill -TERM "$idle_pid"
  status=0
  await_end "$idle_pid" "$start" || fail "SIGTERM: the starter still runs after $end_limit_ms ms"
  wait "$idle_pid" || status=$?
  [ "$status" -eq 0 ] || fail "SIGTERM: the starter exited with status $status"
  await_end "$saver" "$start" || fail "SIGTERM: its saver still runs after $end_limit_ms ms"
  wait_until "$patience_s" grep -q 'velmoraq-stats: frames=' "$log" ||
    fail "SIGTERM: the saver ended without its stop steps"
  echo "SIGTERM: starter and saver ended after $(($(now_ms) - start)) ms"
  idle_pid=""
fi

# A starter killed outright cannot stop its saver: the kernel sends the saver
# SIGTERM, so that no saver stays over the screen with nobody to answer for it.
: >"$log"
as_user VELMORAQ_STATS=1 "$home/velmoraq-idle" $((idle_ms / 1000)) 2>>"$log" &
idle_pid=$!
if await_saver SIGKILL 1; then
  saver=$(grep -m1 -- 'saver-started' "$log" | sed -n 's/.*pid=\([0-9]*\).*/\1/p')
  start=$(now_ms)
  kill -KILL "$idle_pid"
  wait "$idle_pid" 2>/dev/null || true
  idle_pid=""
  await_end "$saver" "$start" || fail "SIGKILL: the saver still runs $end_limit_ms ms after its starter was killed"
  echo "SIGKILL: the saver ended after $(($(now_ms) - start)) ms"
fi

# Mutter going away takes its idle watches with it: one line, status 1. A
# long idle time keeps a saver from starting meanwhile.
: >"$log"
as_user VELMORAQ_STATS=1 "$home/velmoraq-idle" 3600 2>>"$log" &
idle_pid=$!
await_line "Mutter gone" 'velmoraq-idle-stats: watching' 1 || exit 1
kill "$mutter_pid"
status=0
wait_until "$patience_s" ended "$idle_pid" || fail "Mutter gone: the starter still runs"
wait "$idle_pid" || status=$?
idle_pid=""
grep -v '^velmoraq-idle-stats: ' "$log" >"$work/said.log" || true
echo "Mutter gone: status $status: $(head -c 300 "$work/said.log")"
[ "$status" -eq 1 ] || fail "Mutter gone: status $status, not 1"
[ "$(wc -l <"$work/said.log")" -eq 1 ] && grep -q '^velmoraq-idle: .*idle monitor.*left' "$work/said.log" ||
  fail "Mutter gone: not one line about the idle monitor: $(head -c 300 "$work/said.log")"

finish_run gnome-idle
