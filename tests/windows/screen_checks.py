#!/usr/bin/env python3
"""Reads a screenshot for the Wine end-to-end test.

  screen_checks.py board SHOT
      The saver's picture: pixels in the game colour, black, the board grid and
      the glyphs on its squares. Prints one line of key=value figures; `origin`
      is the grid's top left corner and `cells` a fingerprint of what stands on
      the 81 squares.
  screen_checks.py texts SHOT
      Dark text on light controls, one per line of standard input:
      LEFT TOP RIGHT BOTTOM<tab>TEXT. Prints the figures of the ink in each
      rectangle, split into glyphs at blank columns.

  screen_checks.py same-board REFERENCE SHOT RED GREEN BLUE
      The board in SHOT, taken on a screen of RED, GREEN and BLUE bits a
      component, against the board of a 24-bit REFERENCE: each occupied
      square's glyph, reduced to those bits, must be one the reference shows.
      Only red and green count: each game draws in a blue of its own.
  screen_checks.py same-picture REFERENCE SHOT RED GREEN BLUE [WITHIN]
      SHOT is REFERENCE reduced to those bits, pixel for pixel; with WITHIN,
      no component is further off than that (in 8-bit steps).

Exits 1 when the picture does not show what it should, with the reasons on
stderr, and 2 for bad arguments.
"""

import array
import re
import subprocess
import sys

# Smaller ink is a stroke or a dot, not a glyph the font lacks, which it draws as
# an empty box.
BOX_MIN_SIDE = 4


class Mismatch(Exception):
    pass


def load(path):
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
    if header is None:
        raise Mismatch(f"{path}: convert gave no 8-bit picture")
    width, height = int(header[1]), int(header[2])
    return width, height, ppm[header.end():]


def load16(path):
    """The picture at 16 bits a component: a 10-bit screen's components come
    back exactly, where 8 bits would round them."""
    ppm = subprocess.run(["convert", path, "-depth", "16", "ppm:-"], check=True, capture_output=True).stdout
    header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+65535\s", ppm)
    if header is None:
        raise Mismatch(f"{path}: convert gave no 16-bit picture")
    width, height = int(header[1]), int(header[2])
    pixels = array.array("H", ppm[header.end():])
    if sys.byteorder == "little":
        pixels.byteswap()
    return width, height, pixels


def crop_to_ink(mask):
    """The rows of 0/1 cut down to the box around their ink, as a hashable shape."""
    rows = [i for i, row in enumerate(mask) if any(row)]
    if not rows:
        return None
    columns = [j for j in range(len(mask[0])) if any(row[j] for row in mask)]
    return tuple(tuple(row[columns[0]: columns[-1] + 1]) for row in mask[rows[0]: rows[-1] + 1])


def is_empty_box(shape):
    """A rectangle's outline with nothing inside: straight top and bottom edges
    (antialiasing may thin the sides away), unlike a round letter such as o."""
    height, width = len(shape), len(shape[0])
    if min(width, height) < BOX_MIN_SIDE:
        return False
    straight = all(sum(edge) >= 0.9 * width for edge in (shape[0], shape[-1]))
    inside = sum(sum(row[1:-1]) for row in shape[1:-1])
    return straight and inside <= 0.1 * (width - 2) * (height - 2)


def split_at_blank_columns(mask):
    shapes, start = [], None
    width = len(mask[0]) if mask else 0
    for j in range(width + 1):
        inked = j < width and any(row[j] for row in mask)
        if inked and start is None:
            start = j
        if not inked and start is not None:
            shapes.append(crop_to_ink([row[start:j] for row in mask]))
            start = None
    return shapes


def longest_runs(lit, width, height):
    across, down, down_run = [0] * height, [0] * width, [0] * width
    for y in range(height):
        run = 0
        row = lit[y]
        for x in range(width):
            if row[x]:
                run += 1
                across[y] = max(across[y], run)
                down_run[x] += 1
                down[x] = max(down[x], down_run[x])
            else:
                run = 0
                down_run[x] = 0
    return across, down


def grid_lines(runs):
    """Centres of the rows (columns) whose longest run is near the longest of
    all; neighbours are one line blended over two pixels."""
    best = max(runs)
    lines, group = [], []
    for i, run in enumerate(runs + [0]):
        if best >= 100 and run >= 0.9 * best:
            group.append(i)
        elif group:
            lines.append(sum(group) // len(group))
            group = []
    return lines


def check_board(path):
    width, height, pixels = load(path)
    game = black = 0
    lit = []
    for y in range(height):
        row = []
        base = y * width * 3
        for x in range(width):
            r, g, b = pixels[base + 3 * x], pixels[base + 3 * x + 1], pixels[base + 3 * x + 2]
            if r == 255 and g == 255 and 100 <= b <= 254:
                game += 1
            elif r == g == b == 0:
                black += 1
            # Antialiased edges blend the game colour with black: red stays green.
            row.append(1 if r >= 128 and abs(r - g) <= 3 and b <= r else 0)
        lit.append(row)
    total = width * height
    across, down = longest_runs(lit, width, height)
    rows, columns = grid_lines(across), grid_lines(down)
    figures = f"game-colour={game} black={black} total={total} lines={len(rows)}x{len(columns)}"
    if game < 2000:
        raise Mismatch(f"{figures}: no board in the game colour")
    if 2 * black <= total:
        raise Mismatch(f"{figures}: the screen is not mostly black")
    if len(rows) != 10 or len(columns) != 10:
        raise Mismatch(f"{figures}: no grid of 10 x 10 lines")
    steps = sorted({b - a for a, b in zip(rows, rows[1:])} | {b - a for a, b in zip(columns, columns[1:])})
    if steps[-1] - steps[0] > 1:
        raise Mismatch(f"{figures}: the grid's lines are not evenly spaced ({steps})")
    # Inside each square, clear of its lines, stands one glyph or nothing.
    shapes = []
    for top, bottom in zip(rows, rows[1:]):
        for left, right in zip(columns, columns[1:]):
            shape = crop_to_ink([lit[y][left + 2: right - 1] for y in range(top + 2, bottom - 1)])
            shapes.append(shape if shape is not None and sum(map(sum, shape)) >= 8 else None)
    glyphs = [shape for shape in shapes if shape is not None]
    boxes = sum(map(is_empty_box, glyphs))
    distinct = len(set(glyphs))
    cells = "".join("." if shape is None else format(hash(shape) & 0xF, "x") for shape in shapes)
    figures += (f" origin={columns[0]},{rows[0]} square={steps[0]} occupied={len(glyphs)}"
                f" distinct-glyphs={distinct} empty-boxes={boxes} cells={cells}")
    print(figures)
    # The opening has 40 pieces of 8 kinds a side; a game moves them about, to
    # the hands and back, but never clears the board or fills it.
    if not 15 <= len(glyphs) <= 81 - 15:
        raise Mismatch(f"{figures}: not a shogi position ({len(glyphs)} squares with a glyph)")
    if boxes:
        raise Mismatch(f"{figures}: {boxes} glyph(s) drawn as empty boxes: the font lacks them")
    if distinct < 5:
        raise Mismatch(f"{figures}: only {distinct} different glyphs on the board")


def reduced(v, bits):
    """A 16-bit component as a field of that many bits holds it, rounded. A
    screenshot scales each field up to 16 bits exactly, so its components come
    back to their fields; 8-bit ones are v * 257."""
    return (v * ((1 << bits) - 1) + 32767) // 65535


def board_cells(path):
    """The grid's square size and the red and green of each occupied square
    inside its lines."""
    width, height, pixels = load16(path)
    half, near = 128 * 257, 8 * 257
    lit = []
    for y in range(height):
        base = 3 * y * width
        lit.append([1 if pixels[base + 3 * x] >= half and abs(pixels[base + 3 * x] - pixels[base + 3 * x + 1]) <= near
                    else 0 for x in range(width)])
    across, down = longest_runs(lit, width, height)
    rows, columns = grid_lines(across), grid_lines(down)
    if len(rows) != 10 or len(columns) != 10:
        raise Mismatch(f"{path}: no grid of 10 x 10 lines ({len(rows)} x {len(columns)})")
    cells = []
    for top, bottom in zip(rows, rows[1:]):
        for left, right in zip(columns, columns[1:]):
            inside = [(y, x) for y in range(top + 2, bottom - 1) for x in range(left + 2, right - 1)]
            # As the board check counts glyphs: fewer lit pixels are a dot.
            if sum(lit[y][x] for y, x in inside) >= 8:
                cells.append(tuple(tuple(pixels[3 * (y * width + x): 3 * (y * width + x) + 2]) for y, x in inside))
    return rows[1] - rows[0], cells


def same_board(reference, shot, bits):
    red, green = bits[0], bits[1]
    square, known = board_cells(reference)
    shot_square, cells = board_cells(shot)

    def key(cell):
        return tuple((reduced(r, red), reduced(g, green)) for r, g in cell)
    known = {key(cell) for cell in known}
    matched = sum(key(cell) in known for cell in cells)
    figures = f"square={shot_square} occupied={len(cells)} matched={matched} reference-glyphs={len(known)}"
    print(figures)
    if shot_square != square:
        raise Mismatch(f"{figures}: the reference's squares are {square} pixels")
    # A promoted piece may stand on the board that the reference has not seen
    # yet; a picture converted wrongly matches no glyph at all.
    if len(cells) < 15 or 5 * matched < 4 * len(cells):
        raise Mismatch(f"{figures}: the board's glyphs are not the reference's")


def same_picture(reference, shot, bits, within):
    width, height, expected = load16(reference)
    shot_width, shot_height, actual = load16(shot)
    if (width, height) != (shot_width, shot_height):
        raise Mismatch(f"{shot} is {shot_width}x{shot_height}, the reference {width}x{height}")
    wrong, first, worst = 0, None, 0
    for i in range(width * height):
        for c in range(3):
            e, a = expected[3 * i + c], actual[3 * i + c]
            off = abs(e - a) // 257 if within is not None else abs(reduced(e, bits[c]) - reduced(a, bits[c]))
            worst = max(worst, off)
            if off > (within or 0):
                wrong += 1
                first = first if first is not None else (i % width, i // width)
                break
    figures = f"{width}x{height} pixels, {wrong} differ, the most by {worst}"
    print(figures)
    if wrong:
        raise Mismatch(f"{figures}: the first at {first}")


def check_text(screen, left, top, right, bottom, text):
    width, height, pixels = screen
    if not (0 <= left < right <= width and 0 <= top < bottom <= height):
        raise Mismatch(f"'{text}': {left} {top} {right} {bottom} is not on the {width}x{height} screen")
    mask = []
    for y in range(top, bottom):
        base = (y * width + left) * 3
        mask.append([1 if sum(pixels[base + 3 * i: base + 3 * i + 3]) < 3 * 160 else 0
                     for i in range(right - left)])
    ink = sum(map(sum, mask))
    glyphs = [shape for shape in split_at_blank_columns(mask) if shape is not None]
    boxes = sum(map(is_empty_box, glyphs))
    distinct = len(set(glyphs))
    wanted = len(set(text.replace(" ", "")))
    figures = f"'{text}': ink={ink} glyphs={len(glyphs)} distinct={distinct} empty-boxes={boxes}"
    print(figures)
    if ink == 0:
        raise Mismatch(f"{figures}: nothing is drawn there")
    if boxes:
        raise Mismatch(f"{figures}: {boxes} character(s) drawn as empty boxes: the font lacks them")
    # Touching glyphs merge and some split at a gap of their own: half is plenty.
    if 2 * distinct < wanted:
        raise Mismatch(f"{figures}: too few different glyphs for {wanted} different characters")


def check_texts(path, lines):
    screen = load(path)
    mismatches = 0
    for line in lines:
        place, _, text = line.rstrip("\n").partition("\t")
        left, top, right, bottom = map(int, place.split())
        try:
            check_text(screen, left, top, right, bottom, text)
        except Mismatch as mismatch:
            print(mismatch, file=sys.stderr)
            mismatches += 1
    if mismatches:
        sys.exit(1)


def main(args):
    try:
        if len(args) == 2 and args[0] == "board":
            check_board(args[1])
            return
        if len(args) == 2 and args[0] == "texts":
            check_texts(args[1], sys.stdin.readlines())
            return
        if len(args) == 6 and args[0] == "same-board":
            same_board(args[1], args[2], [int(b) for b in args[3:6]])
            return
        if len(args) in (6, 7) and args[0] == "same-picture":
            same_picture(args[1], args[2], [int(b) for b in args[3:6]], int(args[6]) if len(args) == 7 else None)
            return
    except Mismatch as mismatch:
        print(mismatch, file=sys.stderr)
        sys.exit(1)
    except ValueError:
        pass
    print("usage: screen_checks.py board SHOT | texts SHOT <LEFT TOP RIGHT BOTTOM<tab>TEXT lines>"
          " | same-board REFERENCE SHOT RED GREEN BLUE | same-picture REFERENCE SHOT RED GREEN BLUE [WITHIN]",
          file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    main(sys.argv[1:])
