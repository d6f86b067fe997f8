# shellcheck shell=bash
# Sourced by the package tests: makes the Debian package of a build tree and
# checks what can be checked without installing it, for the build machine's
# architecture or a cross build's. Needs fail (end_to_end_helpers.sh).
#
# make_package BUILD-DIR WORK-DIR runs cpack there and sets deb to the one
# velmoraq_*.deb it made (status 1, with cpack's log, when it made none);
# check_package ARCHITECTURE then checks its name and architecture, that its
# programs are stripped objects for that architecture, what it holds and what
# it depends on, and has lintian check it; the logs go to WORK-DIR.

# What the package must hold, and nothing more, whatever the architecture.
package_contents="./usr/
./usr/bin/
./usr/bin/velmoraq
./usr/bin/velmoraq-idle
./usr/libexec/
./usr/libexec/xscreensaver/
./usr/libexec/xscreensaver/velmoraq -> ../../bin/velmoraq
./usr/share/
./usr/share/applications/
./usr/share/applications/screensavers/
./usr/share/applications/screensavers/velmoraq.desktop
./usr/share/doc/
./usr/share/doc/velmoraq/
./usr/share/doc/velmoraq/changelog.gz
./usr/share/doc/velmoraq/copyright
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/velmoraq-idle.1.gz
./usr/share/man/man6/
./usr/share/man/man6/velmoraq.6.gz
./usr/share/velmoraq/
./usr/share/velmoraq/velmoraq-idle.desktop
./usr/share/xscreensaver/
./usr/share/xscreensaver/config/
./usr/share/xscreensaver/config/velmoraq.xml"

_package_work=""

make_package() {
  local build=$1 debs
  _package_work=$2
  # The package is made beside the test, not in the build tree.
  if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$_package_work/package" \
       >"$_package_work/cpack.log" 2>&1; then
    cat "$_package_work/cpack.log" >&2
    echo "FAIL: cpack could not build the package" >&2
    return 1
  fi
  debs=("$_package_work"/package/velmoraq_*.deb)
  if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack made no single velmoraq_*.deb" >&2
    return 1
  fi
  deb=${debs[0]}
}

# What file(1) says of an ELF object for each Debian architecture we package.
_elf_machine() {
  case $1 in
    amd64) echo x86-64 ;;
    arm64) echo "ARM aarch64" ;;
    *) echo "unknown architecture $1" ;;
  esac
}

check_package() {
  local architecture=$1 version contents depends library program described as_reader=()
  version=$(dpkg-deb -f "$deb" Version)
  [ "$(basename "$deb")" = "velmoraq_${version}_$architecture.deb" ] ||
    fail "the package is named $(basename "$deb"), not velmoraq_${version}_$architecture.deb"
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] ||
    fail "the package's architecture is $(dpkg-deb -f "$deb" Architecture), not $architecture"
  echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

  contents=$(dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' | sort)
  if [ "$contents" != "$(sort <<<"$package_contents")" ]; then
    fail "the package holds other files than expected"
    diff <(sort <<<"$package_contents") <(echo "$contents") >&2 || true
  fi

  # Built for the package's architecture, and stripped by a strip that knows it.
  mkdir -p "$_package_work/unpacked"
  dpkg-deb -x "$deb" "$_package_work/unpacked"
  for program in velmoraq velmoraq-idle; do
    described=$(file -b "$_package_work/unpacked/usr/bin/$program")
    [[ $described == *"$(_elf_machine "$architecture")"* && $described == *", stripped"* ]] ||
      fail "/usr/bin/$program is not a stripped $architecture program: $described"
  done

  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  # libsystemd0: the GNOME idle starter's sd-bus.
  for library in libc6 libstdc++6 libxcb1 libfreetype6 libsystemd0; do
    grep -Eq "(^|, )${library//+/\\+}( |,|$)" <<<"$depends" || fail "Depends does not name $library"
  done
  # The X server's own protocol and the built-in font are all it takes: no
  # toolkit, and no font configuration to look for system fonts.
  if grep -Eq "(^|, )(libqt|libfontconfig|libx11-6)" <<<"$depends"; then
    fail "Depends names a toolkit or font configuration: $depends"
  fi
  # A cross build's libraries are the target's own Debian packages, never the
  # cross compiler's copies, which no machine of that architecture installs.
  if grep -Eq -- "-cross( |,|$)" <<<"$depends"; then
    fail "Depends names a cross compiler's library: $depends"
  fi

  # Debian's own checks of a package: an error or a warning fails. A warning
  # that is right to stay goes into an overrides file that the package ships,
  # with the reason beside it, so it stays visible in the package itself.
  # lintian would rather not run as root, and needs no more than reading the file.
  if [ "$(id -u)" -eq 0 ] && id -u nobody >/dev/null 2>&1; then as_reader=(runuser -u nobody --); fi
  if "${as_reader[@]}" lintian --fail-on error,warning --display-info "$deb" >"$_package_work/lintian.log" 2>&1; then
    echo "lintian: $(grep -c '^[A-Z]: ' "$_package_work/lintian.log" || true) tag(s) below warning"
  else
    fail "lintian reports errors or warnings (or could not run)"
  fi
  cat "$_package_work/lintian.log"
}
