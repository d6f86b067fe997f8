#!/usr/bin/env bash
# Builds the RPM package with tools/build-rpm and the Debian package with cpack
# from a build tree, and checks the RPM: rpmlint finds no error in it or its
# velmoraq.spec; it holds the Debian package's programs, link and files with the same
# modes, its version, its licences, and needs the same libraries; installed
# into a scratch root with rpm --root, its files are there, the link leads to
# the program, rpm verifies them and the programs run; removed, none is left.
# Usage: rpm_package_end_to_end.sh path/to/build-dir
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $(basename "$0") path/to/build-dir (a configured build tree)" >&2
  exit 2
fi
build=$(realpath "$1")
top=$(cd "$(dirname "$0")/../.." && pwd)
# fail, skip_or_fail, begin_run and finish_run.
source "$top/tests/end_to_end_helpers.sh"

for tool in rpmbuild rpm rpm2cpio rpmlint cpio cpack dpkg-deb readelf git; do
  command -v "$tool" >/dev/null || skip_or_fail "$tool is missing (tools/install-deps installs it)"
done
git -C "$top" rev-parse --git-dir >/dev/null 2>&1 ||
  skip_or_fail "the sources are not a git checkout, which the RPM's tarball is made from"
# rpm installs into another root from inside it (chroot).
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing into a scratch root needs root" >&2
  exit 77
fi

begin_run

if ! "$top/tools/build-rpm" "$work/rpm" >"$work/build-rpm.log" 2>&1; then
  tail -n 40 "$work/build-rpm.log" >&2
  echo "FAIL: tools/build-rpm could not build the package" >&2
  exit 1
fi
rpms=("$work"/rpm/velmoraq-*.rpm)
if [ ${#rpms[@]} -ne 1 ] || [ ! -f "${rpms[0]}" ]; then
  echo "FAIL: tools/build-rpm made no single velmoraq-*.rpm" >&2
  exit 1
fi
package=${rpms[0]}
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack could not build the Debian package" >&2
  exit 1
fi
deb=$(echo "$work"/deb/velmoraq_*.deb)
[ -f "$deb" ] || { echo "FAIL: cpack made no single velmoraq_*.deb" >&2; exit 1; }
echo "package: $(basename "$package"), $(stat -c %s "$package") bytes"

rpm_query() { rpm -qp "$@" "$package" 2>/dev/null; }
version=$(dpkg-deb -f "$deb" Version)
read -r rpm_version release arch < <(rpm_query --qf '%{VERSION} %{RELEASE} %{ARCH}\n')
[ "$rpm_version" = "$version" ] || fail "the RPM's version is $rpm_version, the Debian package's $version"
[ "$arch" = "$(uname -m)" ] || fail "the RPM is built for $arch"
[ "$(basename "$package")" = "velmoraq-$rpm_version-$release.$arch.rpm" ] || fail "the RPM is named $(basename "$package")"
# The history in velmoraq.spec is kept by hand beside the version CMake gives the
# Debian package.
latest=$(rpm_query --changelog | head -n 1)
[[ "$latest" == *" - $version-"* ]] || fail "the RPM's latest changelog entry is not for $version: $latest"

# Errors fail, warnings are listed. packaging/rpm/rpmlint.toml holds the
# settings of a distribution that Debian's rpmlint lacks, each with its reason.
if rpmlint -c "$top/packaging/rpm/rpmlint.toml" "$top/packaging/rpm/velmoraq.spec" "$package" >"$work/rpmlint.log" 2>&1; then
  echo "rpmlint: $(grep -c ': W: ' "$work/rpmlint.log" || true) warning(s)"
else
  fail "rpmlint reports errors (or could not run)"
fi
grep -E ': [EW]: |errors' "$work/rpmlint.log" || cat "$work/rpmlint.log"

# Every file and link with its mode (and a link with its target), in the
# packages' own words; the documents differ by design and are checked below.
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {
  line = $1 " " substr($6, 2); for (i = 7; i <= NF; i++) line = line " " $i; print line }' |
  grep -v ' /usr/share/doc/' | sort)
rpm_files=$(rpm_query --qf '[%{FILEMODES:perms}\t%{FILENAMES}\t%{FILELINKTOS}\n]' |
  awk -F '\t' '$1 !~ /^d/ { print $1 " " $2 ($3 == "" ? "" : " -> " $3) }' |
  grep -v -E ' /usr/share/(doc|licenses)/' | sort)
if [ "$rpm_files" != "$deb_files" ]; then
  fail "the RPM holds other files than the Debian package (< Debian, > RPM)"
  diff <(echo "$deb_files") <(echo "$rpm_files") >&2 || true
fi
echo "both packages hold $(wc -l <<<"$rpm_files") files and links besides the documents"

# The Debian package's copyright file, which holds the built-in font's licence
# too, is one of the RPM's licences; the Debian changelog is velmoraq.spec's %changelog.
mkdir "$work/deb-tree" "$work/rpm-tree"
dpkg-deb -x "$deb" "$work/deb-tree"
(cd "$work/rpm-tree" && rpm2cpio "$package" | cpio -id --quiet)
licences=$(rpm_query --licensefiles | sort | tr '\n' ' ')
[ "$licences" = "/usr/share/licenses/velmoraq/LICENSE /usr/share/licenses/velmoraq/copyright " ] ||
  fail "the RPM's licence files are $licences"
cmp -s "$work/deb-tree/usr/share/doc/velmoraq/copyright" "$work/rpm-tree/usr/share/licenses/velmoraq/copyright" ||
  fail "the RPM's copyright file differs from the Debian package's"

# The libraries: the RPM needs the ones its programs link to, found by rpm,
# and those are the ones the Debian package's programs link to.
needed() { for program in "$@"; do readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; done | sort -u; }
deb_libraries=$(needed "$work"/deb-tree/usr/bin/*)
rpm_libraries=$(rpm_query --requires | sed -n 's/^\(lib[^(]*\.so[^(]*\)(.*/\1/p' | sort -u)
if [ "$rpm_libraries" != "$deb_libraries" ]; then
  fail "the RPM needs other libraries than the Debian package's programs link to (< Debian, > RPM)"
  diff <(echo "$deb_libraries") <(echo "$rpm_libraries") >&2 || true
fi
[ "$(needed "$work"/rpm-tree/usr/bin/*)" = "$rpm_libraries" ] ||
  fail "the RPM's programs link to other libraries than it names"

# rpm's own database would know none of the libraries above: --nodeps.
root=$work/root
mkdir "$root"
in_root() { rpm --root "$root" --dbpath /var/lib/rpm "$@"; }
mapfile -t paths < <(rpm_query --list)
if in_root -i --nodeps "$package" >"$work/install.log" 2>&1; then
  for path in "${paths[@]}"; do
    [ -e "$root$path" ] || [ -L "$root$path" ] || fail "$path is missing after the installation"
  done
  [ "$(readlink -f "$root/usr/libexec/xscreensaver/velmoraq")" = "$root/usr/bin/velmoraq" ] ||
    fail "/usr/libexec/xscreensaver/velmoraq does not lead to /usr/bin/velmoraq"
  in_root -V --nodeps velmoraq >"$work/verify.log" 2>&1 ||
    { fail "rpm finds the installed files changed"; cat "$work/verify.log" >&2; }
  # The stripped programs run: each answers a fault with one line and its status.
  status=0
  "$root/usr/bin/velmoraq" -window-id nonsense >"$work/saver.log" 2>&1 || status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l <"$work/saver.log")" -eq 1 ] ||
    fail "the installed velmoraq with a bad window id: status $status, $(head -c 300 "$work/saver.log")"
  status=0
  env -i PATH=/usr/bin:/bin DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" "$root/usr/bin/velmoraq-idle" \
    >"$work/idle.log" 2>&1 || status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/idle.log")" -eq 1 ] ||
    fail "the installed velmoraq-idle without a session bus: status $status, $(head -c 300 "$work/idle.log")"

  if in_root -e velmoraq >"$work/erase.log" 2>&1; then
    for path in "${paths[@]}"; do
      if [ -e "$root$path" ] || [ -L "$root$path" ]; then fail "$path is left after the removal"; fi
    done
    in_root -q velmoraq >/dev/null 2>&1 && fail "rpm still lists velmoraq after the removal"
  else
    cat "$work/erase.log" >&2
    fail "rpm -e did not remove the package"
  fi
else
  cat "$work/install.log" >&2
  fail "the package did not install into the scratch root"
fi

finish_run "RPM package end-to-end"
