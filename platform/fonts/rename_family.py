#!/usr/bin/python3
"""Gives the cut-down font a family name of its own.

Under the name of the face it was cut from, the system's full font of that name
wins the font match wherever it is installed: the program then maps the whole
19 MB collection and keeps megabytes of it in memory, and draws with a face that
is not the one it ships.

Usage: rename_family.py FONT FAMILY POSTSCRIPT-NAME (the file is rewritten)
"""
import sys

try:
    from fontTools.ttLib import TTFont
except ImportError:
    sys.exit("rename_family.py: Python's fontTools is missing (Debian package fonttools)")

if len(sys.argv) != 4 or not sys.argv[2] or not sys.argv[3]:
    sys.exit("usage: rename_family.py FONT FAMILY POSTSCRIPT-NAME")
path, family, postscript = sys.argv[1:]
try:
    # The font keeps the date of the face it was cut from, as the subset left
    # it: with the time of the build in it, no two builds would be the same.
    font = TTFont(path, recalcTimestamp=False)
except Exception as error:  # fontTools raises many kinds for a bad file
    sys.exit(f"rename_family.py: cannot read {path}: {error}")

names = font["name"]
style = names.getDebugName(2) or "Regular"
full = family if style == "Regular" else f"{family} {style}"
# The typographic family and its localised names still carry the old name; with
# them gone, the family and style above are the whole story.
names.names = [n for n in names.names if n.nameID not in (16, 17, 21, 22)]
for name_id, text in ((1, family), (3, postscript), (4, full), (6, postscript)):
    names.setName(text, name_id, 3, 1, 0x409)
    names.setName(text, name_id, 1, 0, 0)
# Only English names of the identifying records are left.
names.names = [n for n in names.names if n.nameID not in (1, 3, 4, 6) or n.langID in (0x409, 0)]
if "CFF " in font:
    cff = font["CFF "].cff
    cff.fontNames = [postscript]
    top = cff.topDictIndex[0]
    top.FamilyName = family
    top.FullName = full
font.save(path)
