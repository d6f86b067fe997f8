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

Exits 1 when the picture does not show what it should, with the reasons on
stderr, and 2 for bad arguments.
"""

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
    except Mismatch as mismatch:
        print(mismatch, file=sys.stderr)
        sys.exit(1)
    except ValueError:
        pass
    print("usage: screen_checks.py board SHOT | texts SHOT <LEFT TOP RIGHT BOTTOM<tab>TEXT lines>", file=sys.stderr)
    sys.exit(2)


if __name__ == "__main__":
    main(sys.argv[1:])
