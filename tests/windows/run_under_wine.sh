#!/usr/bin/env bash
# CTest's emulator for the cross-built test programs: runs one under Wine in a
# prefix of the build's own, STATEDIR/wine, made by the first run that needs it.
# `run_under_wine.sh --remove STATEDIR` ends that prefix's processes and removes it.
# Usage: run_under_wine.sh STATEDIR PROGRAM [ARGUMENT...]
set -euo pipefail

source "$(dirname "$0")/../../tools/private-wine.sh"

if [ $# -eq 2 ] && [ "$1" = --remove ]; then
  private_wine_environment "$2"
  stop_private_wine
  rm -f "$2/ready" "$2/lock" "$2/wine.log"
  rmdir "$2" 2>/dev/null || true
  exit 0
fi
if [ $# -lt 2 ] || [ "${1:0:1}" = - ]; then
  echo "usage: $(basename "$0") STATEDIR PROGRAM [ARGUMENT...] | --remove STATEDIR" >&2
  exit 2
fi
state=$1
shift

mkdir -p "$state"
# Tests start side by side: one makes the prefix while the others wait for it.
exec 9>"$state/lock"
flock 9
if [ -f "$state/ready" ]; then
  private_wine_environment "$state"
else
  # What an interrupted first run left is no prefix to trust.
  private_wine_environment "$state"
  stop_private_wine
  start_private_wine "$state"
  touch "$state/ready"
fi
exec 9>&-
exec wine "$@"
