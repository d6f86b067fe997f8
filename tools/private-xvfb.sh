# shellcheck shell=bash
# Sourced by the scripts that need an X server of their own.
# start_private_xvfb WORKDIR WIDTHxHEIGHT[xDEPTH] [XVFB-OPTION...] starts Xvfb,
# at depth 24 unless told otherwise, on a free display number, exports
# DISPLAY and a private XDG_RUNTIME_DIR under WORKDIR, and sets xvfb_pid for
# the caller's clean-up. Returns non-zero, with Xvfb's log, when it fails.
start_private_xvfb() {
  local work=$1 size=$2
  shift 2
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
  unset WAYLAND_DISPLAY
  # -noreset: a server that resets whenever its last client leaves refuses
  # the next one for a moment, and a test that starts one client after another
  # would meet that now and then.
  [[ $size == *x*x* ]] || size=${size}x24
  Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  # shellcheck disable=SC2034  # the caller's, for its clean-up
  xvfb_pid=$!
  # Up to a minute, polled: a busy machine may take seconds.
  for _ in $(seq 1200); do [ -s "$work/display" ] && break; sleep 0.05; done
  if [ ! -s "$work/display" ]; then
    cat "$work/xvfb.log" >&2
    echo "$(basename "$0"): Xvfb did not start" >&2
    return 1
  fi
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}
