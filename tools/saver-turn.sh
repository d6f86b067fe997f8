# shellcheck shell=bash
# Sourced by tests/end_to_end_helpers.sh, for the end-to-end tests and the
# benchmarks that start velmoraq /s.
#
# One saver per user and display may run; a second on the same display ends at
# once. Each test runs its savers on a private X server, whose display no other
# saver can hold, so the user's own saver and another test's never end ours.
# The tests and benchmarks still take turns, so that one run's saver does not
# take the processor from another that waits for frames or measures them:
# take_saver_turn takes, on file descriptor 9, the lock in TMPDIR (or /tmp)
# that every run of this user with the same TMPDIR shares. Closing descriptor
# 9 (exec 9>&-) gives the turn back.
# Fails with one line, status 1, when the lock stays taken.
take_saver_turn() {
  exec 9>"${TMPDIR:-/tmp}/velmoraq-end-to-end-$(id -u).lock"
  flock -w 110 9 || { echo "$(basename "$0"): another saver run holds the lock" >&2; return 1; }
}

# The claim a saver of this user holds on the X display DISPLAY (":N", as the
# private servers name theirs), as /proc/net/unix lists it.
saver_claim() { echo "@velmoraq-screensaver-uid-$(id -u)-x11:local:${1#:}"; }

# True while a saver of this user holds the X display DISPLAY (":N").
saver_holds_display() {
  awk -v name="$(saver_claim "$1")" '$NF == name { found = 1 } END { exit !found }' /proc/net/unix
}
