#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks what it holds and what it
# depends on, has lintian check it, installs it, checks the GNOME idle
# starter's autostart entry and that the installed starter runs, has the real
# xscreensaver daemon run the installed hack by name, MATE's saver run it
# through the installed desktop entry and MATE's preferences show it in their
# preview, and removes the package again: the machine is left as it was,
# whatever fails on the way.
# Usage: package_end_to_end.sh path/to/build-dir
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $(basename "$0") path/to/build-dir (a configured build tree)" >&2
  exit 2
fi
build=$(realpath "$1")
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root" >&2
  exit 77
fi

desktop_entry=/usr/share/applications/screensavers/velmoraq.desktop
# Shipped to be copied into ~/.config/autostart, and in no autostart folder.
autostart_entry=/usr/share/velmoraq/velmoraq-idle.desktop
installed_files=(/usr/bin/velmoraq /usr/libexec/xscreensaver/velmoraq /usr/share/xscreensaver/config/velmoraq.xml
                 "$desktop_entry" /usr/share/doc/velmoraq/copyright /usr/share/doc/velmoraq/changelog.gz
                 /usr/share/man/man6/velmoraq.6.gz /usr/bin/velmoraq-idle /usr/share/man/man1/velmoraq-idle.1.gz
                 "$autostart_entry")

# Package tests of several build trees take turns: each installs and removes
# the same package.
exec 9>"${TMPDIR:-/tmp}/velmoraq-package-end-to-end.lock"
flock -w 150 9 || { echo "another package test holds the lock" >&2; exit 1; }
package_state() { dpkg-query -W -f='${db:Status-Status}' velmoraq 2>/dev/null || true; }
state=$(package_state)
if [ -n "$state" ] && [ "$state" != not-installed ]; then
  echo "SKIP: the velmoraq package is on this machine ($state), and the test would remove it" >&2
  exit 77
fi
for file in "${installed_files[@]}"; do
  if [ -e "$file" ] || [ -L "$file" ]; then
    echo "SKIP: $file is already there, and removing the package would delete it" >&2
    exit 77
  fi
done

work=$(mktemp -d)
# apt reads the package as its own unprivileged user.
chmod 755 "$work"
xvfb_pid=""
bus_pid=""
mate_pid=""
preferences_pid=""
preview_pid=""
wm_pid=""
installed=""
failures=0

source "$top/tools/private-xvfb.sh"
source "$top/tools/private-xscreensaver.sh"

apt_quietly() {
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=60 -y -q "$@" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; return 1; }
}

cleanup() {
  stop_private_xscreensaver
  local pid
  for pid in $preview_pid $preferences_pid $wm_pid $mate_pid $bus_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "$installed" ]; then
    apt_quietly purge velmoraq || echo "$(basename "$0"): could not remove the velmoraq package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# fail, now_ms, ended, the limits and the waits; making the package and the
# checks that need no installation.
source "$(dirname "$0")/../end_to_end_helpers.sh"
source "$(dirname "$0")/package_checks.sh"

# Pixels of a screenshot in the game colour, RGB(255, 255, 100 to 254).
board_pixels() {
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk '$1 == 255 && $2 == 255 && $3 >= 100 && $3 <= 254 { board++ } END { print board + 0 }'
}

# Made, named, holding what it must and depending on what it must, for this
# machine's architecture; lintian checks it.
make_package "$build" "$work" || exit 1
version=$(dpkg-deb -f "$deb" Version)
check_package "$(dpkg --print-architecture)"

# MATE's saver, in a session of its own: the theme id is the desktop entry's
# path under applications/ with / turned into -. dconf writes the settings
# where its service, started by the bus, finds its home and config folders,
# so they are set before the bus starts. With other desktops than MATE named
# in XDG_CURRENT_DESKTOP, mate-screensaver 1.26 crashes when it activates.
mate_runs_installed_saver() {
  local session=$work/mate dir saver="" start
  mkdir "$session"
  for dir in home config data runtime; do mkdir -m 700 "$session/$dir"; done
  local mate_env=(env -u XDG_CURRENT_DESKTOP HOME="$session/home" XDG_CONFIG_HOME="$session/config"
                  XDG_DATA_HOME="$session/data" XDG_RUNTIME_DIR="$session/runtime" NO_AT_BRIDGE=1)
  "${mate_env[@]}" dbus-daemon --session --nofork --print-address=3 3>"$session/bus" 2>"$session/bus.log" &
  bus_pid=$!
  if ! wait_until "$patience_s" test -s "$session/bus"; then
    cat "$session/bus.log" >&2
    fail "no session bus for MATE's saver"
    return
  fi
  mate_env+=(DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$session/bus")")
  if ! { "${mate_env[@]}" gsettings set org.mate.screensaver mode single &&
         "${mate_env[@]}" gsettings set org.mate.screensaver themes "['screensavers-velmoraq']" &&
         "${mate_env[@]}" gsettings set org.mate.screensaver lock-enabled false; }; then
    fail "gsettings could not choose Velmoraq for MATE's saver"
    return
  fi

  "${mate_env[@]}" mate-screensaver --no-daemon --debug >"$session/mate.log" 2>&1 &
  mate_pid=$!
  mate_answers() { "${mate_env[@]}" mate-screensaver-command --query >/dev/null 2>&1; }
  if ! wait_until "$patience_s" mate_answers; then
    tail -n 20 "$session/mate.log" >&2
    fail "mate-screensaver did not answer"
    return
  fi
  "${mate_env[@]}" mate-screensaver-command --activate >/dev/null || fail "mate-screensaver-command --activate failed"
  mate_saver() { saver=$(pgrep -P "$mate_pid" -x velmoraq | head -n 1); [ -n "$saver" ]; }
  if wait_until "$patience_s" mate_saver; then
    [ "$(readlink "/proc/$saver/exe")" = /usr/bin/velmoraq ] ||
      fail "MATE's saver runs $(readlink "/proc/$saver/exe") instead of /usr/bin/velmoraq"
    board=0
    board_under_mate() {
      import -window root "$work/mate.png"
      board=$(board_pixels "$work/mate.png")
      [ "$board" -ge 2000 ]
    }
    wait_until "$patience_s" board_under_mate || true
    echo "installed saver under MATE: $board pixels in the game colour"
    [ "$board" -ge 2000 ] || fail "the installed saver shows no board under MATE's saver"
    start=$(now_ms)
    "${mate_env[@]}" mate-screensaver-command --deactivate >/dev/null ||
      fail "mate-screensaver-command --deactivate failed"
    await_end "$saver" "$start" ||
      fail "the installed saver still runs $end_limit_ms ms after MATE's saver was deactivated"
  else
    grep -E 'command for job|Error|error' "$session/mate.log" | tail -n 20 >&2
    fail "MATE's saver did not start the installed saver"
  fi

  # The preview in MATE's preferences. GTK makes the preview's window 1x1 and,
  # under a window manager, lays it out only after it has started the saver
  # in it; the saver must draw at the laid-out size, not keep a picture of one
  # pixel. mutter stands in for MATE's own window manager (marco). The whole
  # grid, its side as the window's size scales the 700 x 550 region, is looked
  # for in that window. Killing the preferences leaves the preview running, so
  # it is ended by itself.
  "${mate_env[@]}" mutter --x11 --replace >"$session/wm.log" 2>&1 &
  wm_pid=$!
  manages_display() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_until "$patience_s" manages_display || { cat "$session/wm.log" >&2; fail "mutter did not manage the display"; }
  "${mate_env[@]}" mate-screensaver-preferences >"$session/preferences.log" 2>&1 &
  preferences_pid=$!
  preview_runs() {
    preview_pid=$(pgrep -P "$preferences_pid" -x velmoraq | head -n 1)
    [ -n "$preview_pid" ] && runs_program "$preview_pid" /usr/bin/velmoraq
  }
  if wait_until "$patience_s" preview_runs; then
    preview=$(tr '\0' '\n' <"/proc/$preview_pid/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
    if [ -n "$preview" ]; then
      # A saver that drew its first game at 1x1 would show the board only from
      # its next game on, which may come before the grid is looked for: the
      # first picture with any of the game colour in it must already be the
      # board's, not one pixel. The first rows the saver sends hold the header
      # and the top of the board, hundreds of such pixels.
      first_shown=0
      preview_shows_game() {
        import -window "$preview" "$work/first.png" 2>/dev/null || return 1
        first_shown=$(board_pixels "$work/first.png")
        [ "$first_shown" -gt 0 ]
      }
      wait_until "$patience_s" preview_shows_game || true
      echo "MATE's preview: its first picture has $first_shown pixels in the game colour"
      [ "$first_shown" -ge 100 ] || fail "MATE's preview first showed $first_shown pixels in the game colour, not the board"
      wait_until "$patience_s" shows_grid "$preview" "$work/preview.png" || true
      read -r width height < <(xwininfo -id "$preview" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
      echo "MATE's preview: window $preview of ${width}x$height, $(board_pixels "$work/preview.png") pixels in the game colour"
      check_grid "MATE's preview" "$work/preview.png" "$width" "$height" 3
    else
      fail "MATE's preferences started the preview without XSCREENSAVER_WINDOW"
    fi
  else
    cat "$session/preferences.log" >&2
    fail "MATE's preferences started no preview of the installed saver"
  fi
  kill "$preferences_pid" "$preview_pid" "$wm_pid" 2>/dev/null || true
  wait "$preferences_pid" "$wm_pid" 2>/dev/null || true
  preferences_pid="" preview_pid="" wm_pid=""

  "${mate_env[@]}" mate-screensaver-command --exit >/dev/null 2>&1 || true
  await_end "$mate_pid" "$(now_ms)" || fail "mate-screensaver did not exit when asked"
  kill "$mate_pid" "$bus_pid" 2>/dev/null || true
  wait "$mate_pid" "$bus_pid" 2>/dev/null || true
  mate_pid="" bus_pid=""
}

installed=yes
if apt_quietly install --no-install-recommends "$deb"; then
  for file in "${installed_files[@]}"; do
    [ -e "$file" ] || fail "$file is missing after the installation"
  done
  [ "$(readlink -f /usr/libexec/xscreensaver/velmoraq)" = /usr/bin/velmoraq ] ||
    fail "/usr/libexec/xscreensaver/velmoraq does not lead to /usr/bin/velmoraq"
  # The changelog is kept by hand beside the version CMake gives the package.
  logged=$(gzip -dc /usr/share/doc/velmoraq/changelog.gz | dpkg-parsechangelog -l - -S Version)
  [ "$logged" = "$version" ] ||
    fail "the changelog's latest entry is version $logged, the package $version"
  for entry in "$desktop_entry" "$autostart_entry"; do
    desktop-file-validate "$entry" >"$work/desktop-file.log" 2>&1 ||
      { fail "$entry is not a valid desktop entry"; cat "$work/desktop-file.log" >&2; }
  done
  grep -qx 'Exec=/usr/bin/velmoraq-idle' "$autostart_entry" ||
    fail "$autostart_entry does not run /usr/bin/velmoraq-idle: $(grep '^Exec=' "$autostart_entry")"
  # The installed starter finds the installed saver beside it, which it checks
  # first, and with no session bus here it says so and what to use instead.
  status=0
  env -i PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" /usr/bin/velmoraq-idle \
    >"$work/idle.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/idle.log")" -eq 1 ] && grep -q '^velmoraq-idle: .*swayidle' "$work/idle.log" ||
    fail "the installed velmoraq-idle without a session bus: status $status, $(head -c 300 "$work/idle.log")"
  man --warnings -l /usr/share/man/man1/velmoraq-idle.1.gz 2>&1 >/dev/null | grep . && fail "man reports faults in velmoraq-idle.1"

  # The daemon finds the hack by name in its hacks directory, as it will on a desktop.
  start_private_xvfb "$work" 1024x768 || exit 1
  start_private_xscreensaver "$work" "velmoraq --root" || exit 1
  if activate_private_xscreensaver; then
    hack=$(private_xscreensaver_hack_pids | head -n 1)
    wait_until "$patience_s" runs_program "$hack" /usr/bin/velmoraq ||
      fail "the daemon runs $(readlink "/proc/$hack/exe") instead of /usr/bin/velmoraq"
    board=0
    board_under_daemon() {
      import -window root "$work/shot.png"
      board=$(board_pixels "$work/shot.png")
      [ "$board" -ge 2000 ]
    }
    wait_until "$patience_s" board_under_daemon || true
    echo "installed hack under xscreensaver: $board pixels in the game colour"
    [ "$board" -ge 2000 ] || fail "the installed hack shows no board under xscreensaver"
    deactivate_private_xscreensaver
    start=$(now_ms)
    await_end "$hack" "$start" || fail "the installed hack still runs $end_limit_ms ms after the unblanking"
  else
    fail "the daemon did not start the installed hack"
  fi
  stop_private_xscreensaver
  mate_runs_installed_saver
else
  fail "the package did not install"
fi

if apt_quietly remove velmoraq; then
  installed=""
  for file in "${installed_files[@]}"; do
    if [ -e "$file" ] || [ -L "$file" ]; then fail "$file is left after the removal"; fi
  done
  state=$(package_state)
  [ -z "$state" ] || [ "$state" = not-installed ] || fail "dpkg still lists velmoraq ($state)"
else
  fail "the package did not remove"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package end-to-end: all checks passed"
