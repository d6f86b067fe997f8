# shellcheck shell=bash
# Sourced by the Wayland end-to-end tests: checks of a compositor's screenshot
# (a PPM file) that hold whichever compositor took it. They count failures
# with fail (tests/end_to_end_helpers.sh) and keep their crops in $work.
: "${work:?the caller sets work to its own directory}"

# Prints the runs of bytes on stdin (start and length, "start+length" each)
# that are at least 250.
bright_runs() {
  od -An -v -tu1 -w1 | awk '
    { if ($1 >= 250) { if (!on) start = NR - 1; on = 1 }
      else if (on) { printf "%d+%d ", start, NR - 1 - start; on = 0 } }
    END { if (on) printf "%d+%d ", start, NR - start; print "" }'
}

# Checks that RUNS, as bright_runs prints them, are ten grid lines WIDTH
# device pixels wide and SPACING apart.
check_lines() {
  local what=$1 runs=$2 width=$3 spacing=$4
  awk -v runs="$runs" -v w="$width" -v s="$spacing" 'BEGIN {
      n = split(runs, r, " ")
      if (n != 10) exit 1
      for (i = 1; i <= n; i++) {
        split(r[i], p, "+")
        if (p[2] != w) exit 1
        if (i > 1 && p[1] - last != s) exit 1
        last = p[1]
      }
    }' || fail "at scale 2 the grid's $what lines are not ten lines $width px wide and $spacing px apart: $runs"
}

# At scale 2 the saver draws at the output's density. The game's first pixel,
# the header's dot at the origin, is the top-left corner of all that is not
# black; the grid lies 58 to 328 pixels from it, 116 to 656 device pixels at
# scale 2. Averaged along the grid's lines, only columns and rows of a line
# stay at full brightness: ten lines each way, two device pixels wide and 60
# apart, the squares 60 device pixels. A picture drawn at scale 1 and stretched
# by the compositor would have lines of 1 device pixel and 30 apart (not
# stretched), or blurred lines (stretched smoothly), or, stretched pixel by
# pixel, every 2x2 block of device pixels alike. Drawn at the density, the
# glyphs' edges fall inside such blocks: some 17000 pixels of the grid's area
# differ from the same picture stretched from half its size, and none would.
check_scale_2() {
  local shot=$1 box left top grid runs detail
  box=$(convert "$shot" -bordercolor black -border 1 -format '%@' info:)
  left=$(($(echo "$box" | cut -d+ -f2) - 1))
  top=$(($(echo "$box" | cut -d+ -f3) - 1))
  grid="542x542+$((left + 116))+$((top + 116))"
  echo "scale 2: the game's origin at device pixel ($left, $top), the grid at $grid"
  convert "$shot" -crop "$grid" +repage "$work/grid.ppm"
  runs=$(convert "$work/grid.ppm" -channel R -separate -scale '542x1!' -depth 8 gray:- | bright_runs)
  echo "scale 2: columns of full brightness: $runs"
  check_lines "upright" "$runs" 2 60
  runs=$(convert "$work/grid.ppm" -channel R -separate -scale '1x542!' -depth 8 gray:- | bright_runs)
  echo "scale 2: rows of full brightness: $runs"
  check_lines "level" "$runs" 2 60
  convert "$work/grid.ppm" -sample 50% -sample 200% "$work/stretched.ppm"
  detail=$(compare -metric AE "$work/grid.ppm" "$work/stretched.ppm" null: 2>&1 || true)
  echo "scale 2: $detail device pixels differ from the picture stretched from half its size"
  [ "${detail%%.*}" -ge 500 ] 2>/dev/null ||
    fail "at scale 2 the glyphs are not drawn at the output's density ($detail device pixels of detail finer than 2x2)"
}

# Checks the frame the dialog draws for itself at X,Y (width W) in a
# screenshot: a title bar a shade darker than the face, with the title written
# on it and a close box with its cross at the right; the compositor draws no
# frame of its own around a window that draws one.
check_frame() {
  local what=$1 shot=$2 x=$3 y=$4 w=$5 band title_ink cross
  read -r band title_ink < <(convert "$shot" -crop "$((w - 30))x22+$((x + 1))+$((y + 1))" +repage \
    -format %c histogram:info:- | awk '{ gsub(/[^0-9]+/, " ") }
      $2 == 218 && $3 == 218 && $4 == 218 { band += $1 }
      $2 + $3 + $4 < 200 { ink += $1 }
      END { print band + 0, ink + 0 }')
  cross=$(convert "$shot" -crop "20x18+$((x + w - 24))+$((y + 4))" +repage -format %c histogram:info:- |
    awk '{ gsub(/[^0-9]+/, " ") } $2 + $3 + $4 < 200 { n += $1 } END { print n + 0 }')
  echo "$what: title bar of $band pixels, $title_ink of its title, $cross of the close box's cross"
  [ "$band" -ge $(((w - 30) * 11)) ] || fail "$what has no title bar ($band pixels of its colour)"
  [ "$title_ink" -ge 20 ] || fail "$what shows no title on its title bar"
  [ "$cross" -ge 8 ] || fail "$what shows no close box"
}

# Pixels of the pointer near X,Y of a screenshot: sway and KWin draw it into
# the output's picture with a pure white inside, RGB(255, 255, 255), a colour
# the saver never draws (its game colour's blue stops at 254).
pointer_pixels() {
  convert "$1" -crop "64x64+$(($2 - 16))+$(($3 - 16))" +repage -format %c histogram:info:- |
    awk '{ gsub(/[^0-9]+/, " ") } $2 == 255 && $3 == 255 && $4 == 255 { n += $1 } END { print n + 0 }'
}
