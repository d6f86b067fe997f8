#!/usr/bin/env bash
# Builds the Debian package of a cross build tree and checks it as the native
# package test does up to installing it, which this machine cannot: its name
# and architecture, its programs built for that architecture and stripped, the
# same files as every architecture's package, the target's own libraries in
# Depends, and lintian.
# Usage: cross_package_end_to_end.sh path/to/build-dir DEBIAN-ARCHITECTURE
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1/CPackConfig.cmake" ]; then
  echo "usage: $(basename "$0") path/to/build-dir (a configured build tree) DEBIAN-ARCHITECTURE" >&2
  exit 2
fi
build=$(realpath "$1")
architecture=$2

# The work folder and fail; making the package and its checks.
source "$(dirname "$0")/../end_to_end_helpers.sh"
source "$(dirname "$0")/package_checks.sh"
begin_run
# lintian reads the package as user nobody.
chmod 755 "$work"

make_package "$build" "$work" || exit 1
check_package "$architecture"
finish_run "$architecture package"
