# Sourced by the end-to-end tests and the benchmarks that start velmoraq /s.
# One saver per user may run, and a second ends at once: take_saver_turn takes,
# on file descriptor 9, the lock they all share, so they take turns. Closing
# descriptor 9 (exec 9>&-) gives the turn back. Fails with one line: status 1
# when the lock stays taken, 77 (a test's skip) when a saver of this user runs
# all the same, such as the user's own.
take_saver_turn() {
  exec 9>"${TMPDIR:-/tmp}/velmoraq-end-to-end-$(id -u).lock"
  flock -w 110 9 || { echo "$(basename "$0"): another saver run holds the lock" >&2; return 1; }
  if grep -q "@velmoraq-screensaver-uid-$(id -u)\$" /proc/net/unix; then
    echo "$(basename "$0"): a saver of this user is already running, so velmoraq /s would end at once" >&2
    return 77
  fi
}
