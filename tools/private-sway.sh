# shellcheck shell=bash
# Sourced by the scripts that need a Wayland compositor of their own: a headless
# sway 1.7, with no input devices, no XWayland and a #336699 background, so
# that any part of an output no client covers can be seen in a screenshot.
#
# start_private_sway [CONFIG-LINE...] starts it with these lines added to its
# configuration (output rules, for example), exports WAYLAND_DISPLAY, SWAYSOCK
# and its XDG_RUNTIME_DIR, unsets DISPLAY so that no client falls back to X11,
# and returns once sway answers on its IPC socket. It sets sway_pid and
# sway_home, a directory of the sway user's own with sway's log in sway.log;
# the caller's clean-up calls stop_private_sway. On failure it shows sway's log
# and returns non-zero.
#
# sway refuses to run as root, so as root it runs as user nobody (uid 65534)
# with a runtime directory that user owns, and so must its clients: as_sway_user
# runs a command as that user, in sway's session and in an otherwise empty
# environment. sway_user_program PATH prints where that user can run a program
# of ours (a copy, when the build tree is closed to it).

sway_pid=""
sway_home=""
_sway_as_user=()
# Root's own PATH may hold directories closed to nobody.
_sway_path=/usr/local/bin:/usr/bin:/bin

start_private_sway() {
  local line socket=""
  if ! command -v sway >/dev/null || ! command -v swaymsg >/dev/null; then
    echo "$(basename "$0"): no sway here (the sway package)" >&2
    return 1
  fi
  _sway_as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    _sway_as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  # The caller's work directory is closed to others, so sway gets a home of its
  # own; its runtime directory must be private to it.
  sway_home=$(mktemp -d)
  chmod 755 "$sway_home"
  mkdir -m 700 "$sway_home/runtime"
  {
    echo "xwayland disable"
    echo "output * bg #336699 solid_color"
    for line in "$@"; do echo "$line"; done
  } >"$sway_home/config"
  if [ ${#_sway_as_user[@]} -ne 0 ]; then chown -R 65534:65534 "$sway_home"; fi

  unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
  export XDG_RUNTIME_DIR="$sway_home/runtime"
  "${_sway_as_user[@]}" env -i HOME="$sway_home" PATH="$_sway_path" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    LANG=C.UTF-8 WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$sway_home/config" >"$sway_home/sway.log" 2>&1 &
  sway_pid=$!

  # Up to patience_s (a minute unless the caller says), polled: a busy machine
  # may take seconds. Once sway answers, its Wayland socket exists too.
  for _ in $(seq $((${patience_s:-60} * 20))); do
    kill -0 "$sway_pid" 2>/dev/null || break
    if [ -z "$socket" ]; then
      socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -print -quit)
    fi
    if [ -n "$socket" ] && SWAYSOCK=$socket swaymsg -t get_outputs >/dev/null 2>&1; then
      export SWAYSOCK=$socket
      WAYLAND_DISPLAY=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' -quit)
      export WAYLAND_DISPLAY
      [ -n "$WAYLAND_DISPLAY" ] && return 0
    fi
    sleep 0.05
  done
  cat "$sway_home/sway.log" >&2
  echo "$(basename "$0"): sway did not start" >&2
  return 1
}

# as_sway_user [NAME=VALUE...] COMMAND [ARG...]: the sanitizers' settings go
# along, so that a sanitizer build run as that user reports as it would as us.
# In the background (as_sway_user ... &) or in a pipeline it runs in a shell of
# its own, which it replaces by the command: $! is then the command's pid, and
# a signal sent there reaches the command rather than a shell around it.
as_sway_user() {
  local keep=() name
  for name in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!name:-}" ] && keep+=("$name=${!name}")
  done
  local run=("${_sway_as_user[@]}" env -i HOME="$sway_home" PATH="$_sway_path" LANG=C.UTF-8
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" SWAYSOCK="$SWAYSOCK"
    "${keep[@]}" "$@")
  if [ "$BASHPID" != "$$" ]; then exec "${run[@]}"; fi
  "${run[@]}"
}

# Prints a path at which the sway user can run the program PATH: PATH itself
# when every directory above it lets that user through and the file lets it
# read and run it, or else a copy in sway's home.
sway_user_program() {
  if "${_sway_as_user[@]}" test -r "$1" -a -x "$1"; then
    echo "$1"
    return
  fi
  mkdir -p "$sway_home/bin"
  install -m 755 "$1" "$sway_home/bin/" || return 1
  [ ${#_sway_as_user[@]} -eq 0 ] || chown -R 65534:65534 "$sway_home/bin"
  echo "$sway_home/bin/$(basename "$1")"
}

# Ends sway, if it still runs, and removes its home.
stop_private_sway() {
  if [ -n "$sway_pid" ]; then
    kill "$sway_pid" 2>/dev/null || true
    wait "$sway_pid" 2>/dev/null || true
    sway_pid=""
  fi
  if [ -n "$sway_home" ]; then rm -rf "$sway_home"; fi
  sway_home=""
}
