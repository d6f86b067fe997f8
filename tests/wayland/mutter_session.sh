# shellcheck shell=bash
# Sourced by the tests that run on a private headless Mutter, after
# tests/end_to_end_helpers.sh: start_mutter_session starts the session, and
# the functions below act in it.
#
# Mutter, like sway, runs as nobody when we are root, in a home (home) and a
# private runtime directory (runtime) of that user's, with its own session bus,
# two virtual monitors of 1920 x 1080, Xwayland (session holds its DISPLAY and
# XAUTHORITY), and a native Wayland window beneath whatever a test shows
# (weston-eventdemo), which has the keyboard focus and logs every key and
# button it gets to $work/beneath.log. Input comes through Mutter's
# RemoteDesktop D-Bus service (mutter_input.py, on file descriptor 8), held for
# the whole run: Mutter drops the first event of a new virtual device, so the
# start-up types and moves until the window beneath sees it. Every process
# started goes into pids, which the run's end kills; Mutter's own is
# mutter_pid.
# shellcheck disable=SC2154  # work and patience_s: from end_to_end_helpers.sh
_mutter_session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
home=""
pids=()
user=()
session=()
# The run's end: Mutter's home goes last, once its processes are gone.
# shellcheck disable=SC2016  # expanded at the end
at_end '[ -z "$home" ] || { wait; rm -rf "$home"; }'
# shellcheck disable=SC2016
at_end 'for pid in "${pids[@]}"; do kill "$pid"; done 2>/dev/null'
at_end 'exec 8>&-'

# Runs a command as Mutter's user in the session's environment. In the
# background, $! is the command's own pid.
as_user() { exec "${user[@]}" env -i "${session[@]}" "$@"; }

# Xwayland's display and its key, once Mutter has made them.
xwayland_named() {
  [ -S "$runtime/wayland-velmoraq" ] && grep -q 'Using public X11 display :' "$home/mutter.log" &&
    [ -n "$(find "$runtime" -maxdepth 1 -name '.mutter-Xwaylandauth.*' -print -quit)" ]
}
# Xwayland may start on the first X client; Mutter is its window manager.
wm_up() { (as_user xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) | grep -q 'window id'; }

# Sends one command and returns once Mutter has taken it.
input() {
  local before
  before=$(grep -c '^ok$' "$work/input.out" || true)
  echo "$*" >&8
  # shellcheck disable=SC2317  # called through wait_until
  input_done() { [ "$(grep -c '^ok$' "$work/input.out")" -gt "$before" ]; }
  wait_until "$patience_s" input_done || { cat "$work/input.err" >&2; fail "mutter_input.py did not do '$*'"; }
}

lines() { wc -l <"$work/beneath.log"; }
# True once the window beneath has logged a press of key CODE after line FROM.
pressed_since() { tail -n +"$(($2 + 1))" "$work/beneath.log" | grep -aq "key: $1, .*state: pressed"; }
# The window beneath gets keys: typed until it logs one (Mutter drops the first
# event of the new keyboard, and the window may not be up yet).
beneath_has_keys() {
  local from
  from=$(lines)
  input key 48
  wait_until 1 pressed_since 48 "$from"
}

# Starts the session, installing the saver SAVER as $home/velmoraq and each
# FILE under its own name in $home, where Mutter's user may run them. Ends the
# script with status 1 when a part of the session does not come up.
# Usage: start_mutter_session SAVER [FILE...]
start_mutter_session() {
  [ "$(id -u)" -ne 0 ] || user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  home=$(mktemp -d)
  chmod 755 "$home"
  mkdir -m 700 "$home/runtime"
  install -m 755 "$(realpath "$1")" "$home/velmoraq"
  shift
  install -m 755 "$_mutter_session_dir/mutter_input.py" "$@" "$home/"
  [ ${#user[@]} -eq 0 ] || chown -R 65534:65534 "$home"
  runtime=$home/runtime
  # Xwayland's socket folder, as the boot's tmpfiles make it: a Mutter run as
  # nobody on a fresh machine would make it itself, 755 and nobody's, which no
  # later X server (nor Mutter itself) accepts.
  [ ${#user[@]} -eq 0 ] || install -d -m 1777 -o root -g root /tmp/.X11-unix
  session=(HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR="$runtime"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" WAYLAND_DISPLAY=wayland-velmoraq)

  as_user dbus-daemon --session --address="unix:path=$runtime/bus" --nofork >"$home/dbus.log" 2>&1 &
  pids+=($!)
  wait_until "$patience_s" test -S "$runtime/bus" || { echo "no session bus" >&2; exit 1; }
  as_user mutter --headless --wayland --virtual-monitor 1920x1080 --virtual-monitor 1920x1080 \
    --wayland-display=wayland-velmoraq \
    >"$home/mutter.log" 2>&1 &
  mutter_pid=$!
  pids+=("$mutter_pid")

  if ! wait_until "$patience_s" xwayland_named; then
    cat "$home/mutter.log" >&2
    echo "mutter or its Xwayland did not start" >&2
    exit 1
  fi
  session+=(DISPLAY="$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$home/mutter.log" | head -n 1)"
    XAUTHORITY="$(find "$runtime" -maxdepth 1 -name '.mutter-Xwaylandauth.*' -print -quit)")
  wait_until "$patience_s" wm_up || { echo "Mutter does not manage X11 windows" >&2; exit 1; }

  mkfifo "$work/input.fifo"
  as_user /usr/bin/python3 "$home/mutter_input.py" <"$work/input.fifo" >"$work/input.out" 2>"$work/input.err" &
  pids+=($!)
  exec 8>"$work/input.fifo"
  wait_until "$patience_s" grep -q '^ready$' "$work/input.out" || { cat "$work/input.err" >&2; exit 1; }

  # The window beneath; its log is appended to, so that it can be cut at a line.
  as_user stdbuf -oL weston-eventdemo --log-key --log-button >>"$work/beneath.log" 2>&1 &
  pids+=($!)
  wait_until "$patience_s" beneath_has_keys || { echo "the native window never got a key" >&2; exit 1; }
  # Likewise the first motion and click of the new pointer.
  input motion 5 5
  input click
}
