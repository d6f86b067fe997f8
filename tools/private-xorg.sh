# shellcheck shell=bash
# Sourced by the scripts that need an X server with more than one monitor: Xvfb
# has a single RandR output, Xorg's dummy driver has sixteen (DUMMY0 to DUMMY15)
# that xrandr turns on and off like plugged monitors. Xorg needs root for that.
#
# start_private_xorg WORKDIR starts Xorg on a free display number with DUMMY0 as
# the one primary monitor, 1920x1080 at 0,0, exports DISPLAY and a private
# XDG_RUNTIME_DIR under WORKDIR, and sets xorg_pid for the caller's clean-up.
# Returns non-zero, with Xorg's log, when it fails.
# second_monitor_on [WIDTHxHEIGHT] plugs DUMMY1 in to the right of DUMMY0;
# second_monitor_off unplugs it again.
#
# Xorg writes nothing outside WORKDIR but what any X server does: its socket and
# lock file in /tmp, removed when it ends, and keymaps it compiles and deletes at
# once. The configuration is WORKDIR/xorg.conf (root runs Xorg directly, not
# through the setuid wrapper, so an absolute -config is honoured), -configdir
# keeps /etc/X11/xorg.conf.d out, and the log goes to WORKDIR/xorg.log. Xorg
# still reads the input snippets in /usr/share/X11/xorg.conf.d, which do nothing
# with AutoAddDevices off; the XTEST devices that xdotool drives need no driver.
#
# No terminal is needed: the dummy driver tells Xorg that it needs no console,
# so Xorg never opens, switches or takes over a virtual terminal, and where
# /dev/tty0 is missing or closed to it (a container) it goes on without one.
# Where /dev/tty0 exists, Xorg only asks it for the active VT's number, for the
# XFree86_VT property. Should a console be opened all the same, -sharevts,
# -novtswitch and -keeptty have Xorg share the current VT without changing its
# mode, never switch VTs and never leave our session.
start_private_xorg() {
  local work=$1
  mkdir -m 700 "$work/runtime" "$work/xorg.conf.d"
  # Xorg skips a configuration folder with no file in it and reads
  # /etc/X11/xorg.conf.d instead.
  echo "# All settings are in ../xorg.conf." >"$work/xorg.conf.d/00-none.conf"
  export XDG_RUNTIME_DIR="$work/runtime"
  unset WAYLAND_DISPLAY
  # Virtual is the largest desktop RandR may grow to: three 1920x1080 monitors
  # side by side, or monitors up to 2160 lines high. At 4 bytes a pixel that
  # takes 48.6 MiB; VideoRam, in KiB, leaves room for the pixmaps besides.
  cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 131072
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 5760 2160
    Modes "1920x1080"
  EndSubSection
EndSection
EOF
  Xorg -displayfd 3 -config "$work/xorg.conf" -configdir "$work/xorg.conf.d" \
    -logfile "$work/xorg.log" -noreset -nolisten tcp -sharevts -novtswitch -keeptty \
    -s 0 -dpms 3>"$work/display" 2>"$work/xorg.stderr" </dev/null &
  xorg_pid=$!
  # Up to a minute, polled: a busy machine may take seconds.
  for _ in $(seq 1200); do
    [ -s "$work/display" ] && break
    kill -0 "$xorg_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$work/display" ]; then
    cat "$work/xorg.stderr" "$work/xorg.log" >&2 2>/dev/null || true
    echo "$(basename "$0"): Xorg did not start" >&2
    return 1
  fi
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  # The dummy driver may start on a mode of its own choosing; the tests count
  # on a known primary.
  local mode
  if ! mode=$(_private_xorg_mode 1920x1080) || ! xrandr --addmode DUMMY0 "$mode" ||
    ! xrandr --output DUMMY0 --mode "$mode" --pos 0x0 --primary; then
    cat "$work/xorg.log" >&2
    echo "$(basename "$0"): Xorg cannot show 1920x1080 on DUMMY0" >&2
    return 1
  fi
}

# Prints the name of a mode of that size that the server knows, first creating
# one from a GTF modeline (gtf comes with Xorg) when it knows none.
_private_xorg_mode() {
  local size=$1 modeline
  if xrandr | grep -q "^ *$size "; then
    echo "$size"
    return 0
  fi
  modeline=$(gtf "${size%x*}" "${size#*x}" 60 | sed -n 's/^ *Modeline //p' | tr -d '"')
  [ -n "$modeline" ] || { echo "$(basename "$0"): no modeline for $size" >&2; return 1; }
  # shellcheck disable=SC2086 # the modeline is a list of words for xrandr
  xrandr | grep -q "^ *${modeline%% *} " || xrandr --newmode $modeline || return 1
  echo "${modeline%% *}"
}

second_monitor_on() {
  local size=${1:-1920x1080} mode
  mode=$(_private_xorg_mode "$size") || return 1
  xrandr --addmode DUMMY1 "$mode" &&
    xrandr --output DUMMY1 --mode "$mode" --right-of DUMMY0
}

second_monitor_off() {
  xrandr --output DUMMY1 --off
}
