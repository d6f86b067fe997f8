#!/usr/bin/env bash
# Runs a libFuzzer target once on an input of a few megabytes for each PREFIX
# (the prefix followed by digits), then for a fixed time over a fresh copy of its
# seed corpus, with the dictionary CORPUS.dict when there is one. The copy, what
# the fuzzer adds to it and any input that fails stay under WORKDIR; the
# checked-in corpus is only read. Fails on any finding.
# Usage: run_fuzzer.sh FUZZER CORPUS WORKDIR SECONDS [PREFIX...]
set -euo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $(basename "$0") FUZZER CORPUS WORKDIR SECONDS [PREFIX...]" >&2
  exit 2
fi
fuzzer=$1 corpus=$2 work=$3 seconds=$4
shift 4
[ -x "$fuzzer" ] || { echo "$(basename "$0"): no fuzzer at $fuzzer" >&2; exit 2; }
[ -d "$corpus" ] || { echo "$(basename "$0"): no corpus at $corpus" >&2; exit 2; }
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "$(basename "$0"): not a number of seconds: $seconds" >&2; exit 2; }

fuzzer_pid=""
cleanup() {
  [ -n "$fuzzer_pid" ] && kill "$fuzzer_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# Each run starts from the checked-in seeds alone, so a run's result does not
# depend on the runs before it.
rm -rf "$work/corpus" "$work/huge" "$work/findings"
mkdir -p "$work/corpus" "$work/huge" "$work/findings"
cp "$corpus"/* "$work/corpus/"
huge=()
for prefix in "$@"; do
  huge+=("$work/huge/$((${#huge[@]} + 1))")
  { printf '%s' "$prefix"; head -c $((3 * 1024 * 1024)) /dev/zero | tr '\0' '7'; } >"${huge[-1]}"
done
dict=()
[ -f "$corpus.dict" ] && dict=(-dict="$corpus.dict")

# Starts the fuzzer with these arguments and waits for it; 0 or its status.
run() {
  "$fuzzer" -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$work/findings/" "$@" 2>>"$work/fuzzer.log" &
  fuzzer_pid=$!
  local status=0
  wait "$fuzzer_pid" || status=$?
  fuzzer_pid=""
  return "$status"
}

# The megabyte inputs once each, apart: as seeds they would take most of the
# fuzzing time for themselves. Then inputs up to 64 KiB, room for thousands of
# arguments.
: >"$work/fuzzer.log"
status=0
[ ${#huge[@]} -eq 0 ] || run "${huge[@]}" || status=$?
[ "$status" -ne 0 ] || run "$work/corpus" "${dict[@]}" -max_total_time="$seconds" -max_len=65536 \
  -print_final_stats=1 || status=$?
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/findings")" ]; then
  # The fuzzer's own account of the finding, without its progress lines.
  grep -v '^#[0-9]' "$work/fuzzer.log" | tail -n 100 >&2
  echo "FAIL: the fuzzer found an input that fails, in $work/findings (status $status)" >&2
  exit 1
fi
grep '^stat::' "$work/fuzzer.log" || true
echo "no finding in $seconds s"
