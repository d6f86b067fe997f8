# shellcheck shell=bash
# Sourced by the scripts that run a hack under the real xscreensaver daemon, on
# the X server in DISPLAY (start one first, e.g. with private-xvfb.sh).
#
# start_private_xscreensaver WORKDIR 'HACK COMMAND LINE' starts the daemon with
# a home of its own whose ~/.xscreensaver runs that one hack (mode one, no
# splash, no lock, no fading) and returns once the daemon answers. xscreensaver
# refuses to run as root, so as root it runs as user nobody. It sets
# xscreensaver_pid (the daemon) and xscreensaver_home; the caller's clean-up
# calls stop_private_xscreensaver, before it ends the X server. The daemon's
# log, with the hacks' stderr, is WORKDIR/xscreensaver.log.
#
# activate_private_xscreensaver blanks and returns once a hack runs;
# deactivate_private_xscreensaver unblanks; private_xscreensaver_hack_pids
# prints the PIDs of the hacks running now, one a line.
#
# xscreensaver 6 runs in two processes: the daemon (xscreensaver) only watches
# input and grabs; to blank it starts xscreensaver-gfx, which makes one
# full-screen override-redirect window per monitor and runs the hack as its own
# child there, with XSCREENSAVER_WINDOW set to that window's id (0x-hex) and
# the hacks directory first in PATH. To unblank the daemon ends
# xscreensaver-gfx, which first ends its hacks.

xscreensaver_pid=""
xscreensaver_home=""
xscreensaver_log=""
_xscreensaver_launcher_pid=""
# Root's own PATH may hold directories closed to nobody, where the daemon's
# lookups would stop at "Permission denied".
_xscreensaver_path=/usr/local/bin:/usr/bin:/bin

start_private_xscreensaver() {
  local work=$1 hack=$2 program answered=""
  local as_user=()
  [ "$(id -u)" -eq 0 ] && as_user=(runuser -u nobody --)
  xscreensaver_log="$work/xscreensaver.log"

  # The hack runs as that user, who must reach it through every directory above
  # it. A bare name is looked up where the daemon looks: its hacks directory
  # first, then the daemon's PATH.
  program=${hack%% *}
  # shellcheck disable=SC2016  # $1 is the inner shell's
  if ! "${as_user[@]}" env PATH="/usr/libexec/xscreensaver:$_xscreensaver_path" \
       sh -c 'f=$(command -v "$1") && [ -x "$f" ] && [ -r "$f" ]' sh "$program"; then
    if [[ "$program" == */* ]]; then
      echo "$(basename "$0"): user $("${as_user[@]}" id -un) cannot run $program; every directory above it needs o+x and the file o+rx" >&2
    else
      echo "$(basename "$0"): $program is in neither /usr/libexec/xscreensaver nor $_xscreensaver_path" >&2
    fi
    return 1
  fi

  # The caller's work directory is closed to others, so the daemon's home is a
  # temporary directory of its own.
  xscreensaver_home=$(mktemp -d)
  mkdir -m 700 "$xscreensaver_home/runtime"
  cat >"$xscreensaver_home/.xscreensaver" <<EOF
timeout:	8:00:00
cycle:		0:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
grabDesktopImages: False
mode:		one
selected:	0
programs:	$hack \\n
EOF
  [ ${#as_user[@]} -eq 0 ] || chown -R nobody:nogroup "$xscreensaver_home"

  "${as_user[@]}" env -i HOME="$xscreensaver_home" DISPLAY="$DISPLAY" \
    PATH="$_xscreensaver_path" XDG_RUNTIME_DIR="$xscreensaver_home/runtime" LANG=C.UTF-8 \
    xscreensaver --no-splash --verbose >"$xscreensaver_log" 2>&1 &
  _xscreensaver_launcher_pid=$!
  # Up to a minute, polled: a busy machine may take seconds.
  for _ in $(seq 1200); do
    if [ -z "$xscreensaver_pid" ]; then
      if [ ${#as_user[@]} -eq 0 ]; then
        xscreensaver_pid=$_xscreensaver_launcher_pid
      else
        xscreensaver_pid=$(pgrep -P "$_xscreensaver_launcher_pid" -x xscreensaver || true)
      fi
    fi
    if [ -n "$xscreensaver_pid" ] && xscreensaver-command -version >/dev/null 2>&1; then
      answered=yes
      break
    fi
    kill -0 "$_xscreensaver_launcher_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -z "$answered" ]; then
    cat "$xscreensaver_log" >&2
    echo "$(basename "$0"): the xscreensaver daemon did not start" >&2
    return 1
  fi
}

# The hacks are the children of xscreensaver-gfx, less its GL visual probe.
# Process names are cut to 15 characters, so the command lines tell them apart.
private_xscreensaver_hack_pids() {
  local gfx
  [ -n "$xscreensaver_pid" ] || return 0
  for gfx in $(ps -o pid=,args= --ppid "$xscreensaver_pid" | awk '$2 ~ /(^|\/)xscreensaver-gfx$/ { print $1 }'); do
    ps -o pid=,stat=,args= --ppid "$gfx" | awk '$2 !~ /^Z/ && $3 !~ /(^|\/)xscreensaver-gl-visual$/ { print $1 }'
  done
}

activate_private_xscreensaver() {
  xscreensaver-command -activate >/dev/null || return 1
  # Up to a minute, polled: a busy machine may take seconds.
  for _ in $(seq 1200); do
    [ -n "$(private_xscreensaver_hack_pids)" ] && return 0
    sleep 0.05
  done
  tail -n 20 "$xscreensaver_log" >&2
  echo "$(basename "$0"): the xscreensaver daemon started no hack" >&2
  return 1
}

deactivate_private_xscreensaver() {
  xscreensaver-command -deactivate >/dev/null
}

# Asks the daemon to exit, then ends whatever of it is left. The processes are
# listed first: once the daemon is gone its children belong to init.
stop_private_xscreensaver() {
  local left="" pid
  if [ -n "$_xscreensaver_launcher_pid" ]; then
    if [ -n "$xscreensaver_pid" ]; then
      left="$(private_xscreensaver_hack_pids) $(pgrep -P "$xscreensaver_pid" || true) $xscreensaver_pid"
    fi
    xscreensaver-command -exit >/dev/null 2>&1 || true
    for _ in $(seq 40); do
      kill -0 "$_xscreensaver_launcher_pid" 2>/dev/null || break
      sleep 0.05
    done
    for pid in $left; do kill -9 "$pid" 2>/dev/null || true; done
    # runuser passes the signal on to the daemon it started.
    kill "$_xscreensaver_launcher_pid" 2>/dev/null || true
    wait "$_xscreensaver_launcher_pid" 2>/dev/null || true
    _xscreensaver_launcher_pid=""
    xscreensaver_pid=""
  fi
  if [ -n "$xscreensaver_home" ]; then rm -rf "$xscreensaver_home"; fi
  xscreensaver_home=""
}
