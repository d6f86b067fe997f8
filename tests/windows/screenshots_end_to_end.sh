#!/usr/bin/env bash
# Runs tools/make-screenshots, as for the README but after one finished game,
# into a folder of its own, and checks its five pictures: PNGs within the size
# budget, the board's whole grid at its full size, each dialog the size of its
# window (with the frame around it) with text on a light face. Bad
# arguments get one line and status 2 before any server starts.
# Usage: screenshots_end_to_end.sh NATIVE-BUILD-DIR WINDOWS-BUILD-DIR
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $(basename "$0") NATIVE-BUILD-DIR WINDOWS-BUILD-DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
tool=$here/../../tools/make-screenshots
source "$here/../end_to_end_helpers.sh"
[ -x "$1/velmoraq" ] || skip_or_fail "no native build at $1: the pictures are made from its velmoraq"
begin_run

# Each bad call: status 2, one line, and no picture left behind.
expect_refused() {
  local status=0 lines
  "$tool" "$@" --out "$work/refused" 2>"$work/refused.err" >/dev/null || status=$?
  lines=$(wc -l <"$work/refused.err")
  [ "$status" -eq 2 ] && [ "$lines" -eq 1 ] ||
    fail "make-screenshots $*: status $status and $lines lines, not 2 and one: $(cat "$work/refused.err")"
  [ -z "$(ls -A "$work/refused" 2>/dev/null)" ] || fail "make-screenshots $*: left files behind"
}
expect_refused --build "$1" --windows-build "$2" --games 0
expect_refused --build "$1" --windows-build "$2" --games
expect_refused --build "$work/nowhere" --windows-build "$2"
expect_refused --build "$1" --windows-build "$work/nowhere"
expect_refused --build "$1" --windows-build "$2" --colour

"$tool" --build "$1" --windows-build "$2" --out "$work/shots" --games 1 || fail "make-screenshots failed"

# The same budget as the tool's: a few tens of KB.
budget_bytes=51200

# Checks FILE's format, size in bytes and dimensions, its width and height each
# within the bounds given.
check_picture() {
  local name=$1 least_w=$2 most_w=$3 least_h=$4 most_h=$5 file=$work/shots/$1.png format bytes w h
  [ -f "$file" ] || { fail "$name.png was not made"; return 1; }
  read -r format w h < <(identify -format '%m %w %h\n' "$file" | head -n 1)
  bytes=$(stat -c %s "$file")
  echo "$name.png: $format ${w}x$h, $bytes bytes"
  [ "$format" = PNG ] || fail "$name.png is $format, not PNG"
  [ "$bytes" -le "$budget_bytes" ] || fail "$name.png takes $bytes bytes, more than $budget_bytes"
  [ "$w" -ge "$least_w" ] && [ "$w" -le "$most_w" ] && [ "$h" -ge "$least_h" ] && [ "$h" -le "$most_h" ] ||
    fail "$name.png is ${w}x$h, not within ${least_w}-${most_w} x ${least_h}-${most_h}"
}

# Dark text and button edges on a light face, inside the frame (its borders
# and the title bar, some 30 pixels, left out): the share of light pixels and
# the count of dark ones. A window taken before it was drawn, or the desktop
# around it, has neither; the texts under Wine are thin and grey-edged, so
# "dark" is half the scale.
check_dialog() {
  local name=$1 file=$work/shots/$1.png w h light dark
  read -r w h < <(identify -format '%w %h\n' "$file")
  read -r light dark < <(convert "$file" -background white -alpha remove -alpha off \
    -crop "$((w - 12))x$((h - 36))+6+30" +repage -colorspace gray -depth 8 txt:- |
    awk -F'[()]' 'NR > 1 { v = $2 + 0; n++; if (v >= 200) l++; if (v < 128) d++ }
                  END { printf "%d %d\n", 100 * l / n, d }')
  echo "$name.png: inside the frame $light% light, $dark dark pixels"
  [ "$light" -ge 80 ] || fail "$name.png: only $light% of its face is light"
  [ "$dark" -ge 100 ] || fail "$name.png: the dialog shows no text ($dark dark pixels)"
}

# The board at its own size: the header, the board, the hands and the axis,
# 441 pixels long, in a narrow margin; never the whole 800 x 600 screen.
if check_picture board 460 760 370 580; then
  check_grid "board.png" "$work/shots/board.png" 700 550 2
fi
# The windows are 340 x 246 (settings) and sized to the text (password); the
# frame adds its title bar and borders.
for name in settings-x11 settings-windows; do
  check_picture "$name" 340 380 246 320 && check_dialog "$name"
done
for name in password-x11 password-windows; do
  check_picture "$name" 200 400 80 180 && check_dialog "$name"
done

finish_run "screenshots end-to-end"
