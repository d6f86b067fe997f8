#!/usr/bin/env bash
# Runs the saver ("/s"), the hosted saver ("--root"), the settings dialog ("/c")
# and the password message box ("/a") on private X servers of other colour
# depths and visuals than 24-bit TrueColor: each shows what it shows at depth
# 24, reduced to the screen's coarser components. The board's glyphs are
# compared square by square with those of a board at depth 24 (each game has
# its own colour and place, but a glyph is drawn alike wherever it stands), a
# dialog pixel by pixel. A screen with no red, green and blue fields at all
# (8-bit PseudoColor) keeps the black saver, says so in one line and ends on a
# key; hosted mode ends there with one line and status 1; the dialogs show
# their text in the nearest of a few greys.
# Usage: depths_end_to_end.sh path/to/velmoraq
set -euo pipefail

if [ $# -ne 1 ] || [ ! -x "$1" ]; then
  echo "usage: $(basename "$0") path/to/velmoraq" >&2
  exit 2
fi
saver=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# The run's work folder and clean-up, the turn lock, the private servers, the
# waits and the limits.
source "$here/../end_to_end_helpers.sh"
begin_run
take_saver_turn || exit 1

checks() { python3 "$here/../windows/screen_checks.py" "$@"; }

# The screens: a name, Xvfb's screen (size and depth) and options, and the bits
# of red, green and blue its default visual has; none for PseudoColor.
names=("16-bit TrueColor" "15-bit TrueColor" "30-bit TrueColor" "24-bit DirectColor" "16-bit DirectColor"
  "8-bit PseudoColor")
screens=(1024x768x16 1024x768x15 1024x768x30 1024x768x24 1024x768x16 1024x768x8)
options=("" "" "" "-cc 5" "-cc 5" "")
bits=("5 6 5" "5 5 5" "10 10 10" "8 8 8" "5 6 5" "")

start_server() {
  local name=$1 screen=$2 dir
  dir="$work/$(tr -c 'a-zA-Z0-9\n' - <<<"$name")"
  mkdir -p "$dir"
  # shellcheck disable=SC2086  # the options are words
  start_private_xvfb "$dir" "$screen" $3 || return 1
  shots=$dir
}

stop_server() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# Starts the program with these arguments, its stderr in log.
start_program() {
  log="$shots/program.log"
  : >"$log"
  VELMORAQ_STATS=1 "$saver" "$@" 2>"$log" &
  saver_pid=$!
}

# What the program said, but for its statistics.
said() { grep -v '^velmoraq-stats: ' "$log" || true; }

# Runs SHOOT and then COMPARE (commands in strings) until the comparison holds,
# or the program has said something or ended: then nothing more is coming.
# Sets figures to what the last comparison printed; true when it held.
_shown_or_over() {
  eval "$1" 2>/dev/null && figures=$(eval "$2" 2>&1) && shown=yes && return 0
  figures=$(eval "$2" 2>&1 || true)
  [ -n "$(said)" ] || ended "$saver_pid"
}
await_shown() {
  shown=""
  wait_until "$patience_s" _shown_or_over "$1" "$2" || true
  [ -n "$shown" ]
}

_said_or_ended() { [ -n "$(said)" ] || ended "$saver_pid"; }

_our_window() {
  window=$(xdotool search --onlyvisible --class '^velmoraq$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ] || ended "$saver_pid"
}

# Starts a dialog and returns once its window is on the screen; sets window.
start_dialog() {
  window=""
  start_program "$@"
  wait_until "$patience_s" _our_window || true
  [ -n "$window" ] || { fail "'$*' showed no window: $(said)"; return 1; }
}

# The reference: what the board and the dialogs look like at depth 24. A
# dialog's picture is taken once two shots in a row agree and it shows its text.
_dialog_settled() {
  import -window "$window" "$1.new.png" 2>/dev/null || return 1
  if [ -f "$1" ] && cmp -s <(convert "$1" ppm:-) <(convert "$1.new.png" ppm:-) &&
    [ "$(convert "$1" -alpha off -depth 8 txt:- | awk -F'[(),]+' 'NR > 1 && $3 + $4 + $5 < 200 { n++ } END { print n + 0 }')" -ge 300 ]; then
    return 0
  fi
  mv "$1.new.png" "$1"
  return 1
}
start_server "24-bit TrueColor" 1024x768 "" || exit 1
reference=$shots
start_program /s
await_first_frame "$saver_pid" "$log" || exit 1
board_on_screen() { import -window root "$reference/board.png" && checks board "$reference/board.png" >/dev/null; }
wait_until "$patience_s" board_on_screen || { fail "no board at depth 24"; exit 1; }
echo "24-bit TrueColor /s: $(checks board "$reference/board.png")"
xdotool key a
expect_end "24-bit TrueColor /s" "$(now_ms)"
for dialog in /c /a; do
  start_dialog "$dialog" || exit 1
  wait_until "$patience_s" _dialog_settled "$reference/$dialog.png" || { fail "$dialog never settled at depth 24"; exit 1; }
  xdotool key Return
  expect_end "24-bit TrueColor $dialog" "$(now_ms)"
done
stop_server

for i in "${!names[@]}"; do
  name=${names[$i]}
  start_server "$name" "${screens[$i]}" "${options[$i]}" || { fail "$name: Xvfb did not start"; continue; }
  if [ -n "${bits[$i]}" ]; then
    # The saver and the hosted saver show the board; neither says a word.
    for mode in /s --root; do
      start_program "$mode"
      if await_shown "import -window root $shots/board.png" \
        "checks same-board $reference/board.png $shots/board.png ${bits[$i]}"; then
        echo "$name $mode: $figures"
      else
        fail "$name $mode: not the board of depth 24: $figures $(said)"
      fi
      [ -z "$(said)" ] || fail "$name $mode said: $(said)"
      start=$(now_ms)
      if [ "$mode" = /s ]; then xdotool key a; else kill -TERM "$saver_pid" 2>/dev/null || true; fi
      expect_end "$name $mode" "$start"
    done
    within=""
  else
    # No picture can be made here: one line, and the black saver still ends on a key.
    start_program /s
    wait_until "$patience_s" _said_or_ended || true
    if ended "$saver_pid"; then
      fail "$name /s ended by itself: $(said)"
    else
      [ "$(said | wc -l)" -eq 1 ] && said | grep -q '^velmoraq: .*the saver shows black only$' ||
        fail "$name /s: not one line saying the saver shows black: $(said)"
      xdotool key a
      expect_end "$name /s" "$(now_ms)"
    fi
    start_program --root
    wait_until "$patience_s" ended "$saver_pid" || true
    status=0
    ended "$saver_pid" && { wait "$saver_pid" || status=$?; }
    echo "$name --root: status $status: $(said)"
    [ "$status" -eq 1 ] && [ "$(said | wc -l)" -eq 1 ] || fail "$name --root: not one line and status 1"
    kill -9 "$saver_pid" 2>/dev/null || true
    saver_pid=""
    # The nearest of the dialog's greys is at most half a gap between two of
    # them away.
    within=24
  fi
  for dialog in /c /a; do
    start_dialog "$dialog" || continue
    if await_shown "import -window $window $shots/dialog.png" \
      "checks same-picture $reference/$dialog.png $shots/dialog.png ${bits[$i]:-8 8 8} $within"; then
      echo "$name $dialog: $figures"
    else
      fail "$name $dialog: not the dialog of depth 24: $figures $(said)"
    fi
    xdotool key Return
    expect_end "$name $dialog" "$(now_ms)"
  done
  stop_server
done

finish_run "depths end-to-end"
