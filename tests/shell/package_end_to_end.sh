#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks what it holds and what it
# depends on, installs it, has the real xscreensaver daemon run the installed
# hack by name, and removes the package again: the machine is left as it was,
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

# What the package must hold, and nothing more.
expected_contents="./usr/
./usr/bin/
./usr/bin/velmoraq
./usr/libexec/
./usr/libexec/xscreensaver/
./usr/libexec/xscreensaver/velmoraq -> ../../bin/velmoraq
./usr/share/
./usr/share/doc/
./usr/share/doc/velmoraq/
./usr/share/doc/velmoraq/LICENSE-NotoSansCJK.txt
./usr/share/xscreensaver/
./usr/share/xscreensaver/config/
./usr/share/xscreensaver/config/velmoraq.xml"
installed_files=(/usr/bin/velmoraq /usr/libexec/xscreensaver/velmoraq
                 /usr/share/doc/velmoraq/LICENSE-NotoSansCJK.txt /usr/share/xscreensaver/config/velmoraq.xml)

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
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ -n "$installed" ]; then
    apt_quietly purge velmoraq || echo "$(basename "$0"): could not remove the velmoraq package" >&2
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# fail, now_ms, ended, the limits and the waits.
source "$(dirname "$0")/../end_to_end_helpers.sh"

# Pixels of a screenshot in the game colour, RGB(255, 255, 100 to 254).
board_pixels() {
  convert "$1" -depth 8 rgb:- | od -An -v -tu1 -w3 |
    awk '$1 == 255 && $2 == 255 && $3 >= 100 && $3 <= 254 { board++ } END { print board + 0 }'
}

# The package is made beside the test, not in the build tree.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the package" >&2
  exit 1
fi
debs=("$work"/package/velmoraq_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: cpack made no single velmoraq_*.deb" >&2
  exit 1
fi
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "velmoraq_${version}_$(dpkg --print-architecture).deb" ] ||
  fail "the package is named $(basename "$deb")"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
if [ "$contents" != "$(sort <<<"$expected_contents")" ]; then
  fail "the package holds other files than expected"
  diff <(sort <<<"$expected_contents") <(echo "$contents") >&2 || true
fi

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libxcb1 libfreetype6; do
  grep -Eq "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends does not name $library"
done
# The X server's own protocol and the built-in font are all it takes: no
# toolkit, and no font configuration to look for system fonts.
if grep -Eq "(^|, )(libqt|libfontconfig|libx11-6)" <<<"$depends"; then
  fail "Depends names a toolkit or font configuration: $depends"
fi

installed=yes
if apt_quietly install --no-install-recommends "$deb"; then
  for file in "${installed_files[@]}"; do
    [ -e "$file" ] || fail "$file is missing after the installation"
  done
  [ "$(readlink -f /usr/libexec/xscreensaver/velmoraq)" = /usr/bin/velmoraq ] ||
    fail "/usr/libexec/xscreensaver/velmoraq does not lead to /usr/bin/velmoraq"

  # The daemon finds the hack by name in its hacks directory, as it will on a desktop.
  start_private_xvfb "$work" 1024x768 || exit 1
  start_private_xscreensaver "$work" "velmoraq --root" || exit 1
  if activate_private_xscreensaver; then
    hack=$(private_xscreensaver_hack_pids | head -n 1)
    [ "$(readlink "/proc/$hack/exe")" = /usr/bin/velmoraq ] ||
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
