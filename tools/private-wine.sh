# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine.
# start_private_wine WORKDIR makes a throw-away Wine prefix in WORKDIR/wine and
# exports it (private_wine_environment), then returns once its server has ended.
# Returns non-zero, with Wine's log, when it fails. stop_private_wine ends every
# process of that prefix and removes it. private_wineserver_pid prints the pid
# of the prefix's server while it runs.
# Programs with a window draw on the caller's DISPLAY: start a private X server
# (tools/private-xvfb.sh) first.

# Points Wine at WORKDIR/wine without making it: quiet, and no offer to install
# Mono or Gecko, which the first start of a new prefix would otherwise make.
private_wine_environment() {
  export WINEPREFIX="$1/wine"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

start_private_wine() {
  local work=$1
  command -v wine >/dev/null || { echo "$(basename "$0"): wine is not installed" >&2; return 1; }
  private_wine_environment "$work"
  # A private X server has no window manager, and Wine would wait two seconds
  # for one each time a window it leaves to the manager is hidden or destroyed.
  if ! { wineboot -i && wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f &&
         wineserver -w; } >"$work/wine.log" 2>&1; then
    cat "$work/wine.log" >&2
    echo "$(basename "$0"): the Wine prefix $WINEPREFIX could not be made" >&2
    return 1
  fi
}

# Debian's Wine keeps the server's socket in a directory of its own under
# TMPDIR and writes that directory's name into the prefix.
_private_wine_socket_dir() {
  local name
  name=$(cat "$WINEPREFIX/wineserver" 2>/dev/null) || return 0
  case $name in wine-??????) echo "${TMPDIR:-/tmp}/$name" ;; esac
}

private_wineserver_pid() {
  local dir proc
  dir=$(_private_wine_socket_dir)
  [ -n "$dir" ] || return 1
  for proc in /proc/[0-9]*; do
    case $(readlink "$proc/cwd" 2>/dev/null) in
      "$dir"/server-*) echo "${proc#/proc/}"; return 0 ;;
    esac
  done
  return 1
}

stop_private_wine() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] || return 0
  local dir
  dir=$(_private_wine_socket_dir)
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -z "$dir" ] || rm -rf "$dir"
  rm -rf "$WINEPREFIX"
}
