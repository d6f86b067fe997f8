#!/usr/bin/env python3
"""Writes a screenshot of one of KWin's outputs as a PPM file, through KWin's
ScreenShot2 D-Bus service: KWin offers no screencopy protocol for grim. The
picture comes at the output's own device pixels, the pointer drawn in, as
the user sees it. An area X,Y,WIDTH,HEIGHT of the layout in place of the
output is quicker to take and to look at; --no-pointer leaves the pointer
out.
Usage: kwin_screenshot.py [--no-pointer] OUTPUT|X,Y,WIDTH,HEIGHT FILE   (FILE "-": standard output)"""
import os
import sys
import threading

import dbus

arguments = sys.argv[1:]
with_pointer = arguments[:1] != ["--no-pointer"]
if not with_pointer:
    arguments = arguments[1:]
if len(arguments) != 2:
    sys.exit("usage: kwin_screenshot.py [--no-pointer] OUTPUT|X,Y,WIDTH,HEIGHT FILE")
bus = dbus.SessionBus()
shots = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"), "org.kde.KWin.ScreenShot2")
read_end, write_end = os.pipe()
chunks = []


def drain():
    # KWin writes the pixels while the call is answered: read them meanwhile,
    # or a picture larger than the pipe holds would stall it.
    with os.fdopen(read_end, "rb") as pipe:
        chunks.append(pipe.read())


reader = threading.Thread(target=drain)
reader.start()
options = {"native-resolution": dbus.Boolean(True), "include-cursor": dbus.Boolean(with_pointer)}
try:
    area = arguments[0].split(",")
    if len(area) == 4:
        x, y, w, h = (int(number) for number in area)
        result = shots.CaptureArea(x, y, dbus.UInt32(w), dbus.UInt32(h), options, dbus.types.UnixFd(write_end))
    else:
        result = shots.CaptureScreen(arguments[0], options, dbus.types.UnixFd(write_end))
finally:
    os.close(write_end)
    reader.join()
width, height, stride = int(result["width"]), int(result["height"]), int(result["stride"])
# QImage's RGB32 and ARGB32 (formats 4 to 6): a 32-bit 0xAARRGGBB a pixel,
# little-endian, so B, G, R, A in memory.
if int(result["format"]) not in (4, 5, 6) or len(chunks[0]) < stride * height:
    sys.exit("kwin_screenshot.py: an unexpected picture: %s" % dict(result))
pixels = b"".join(chunks[0][row * stride:row * stride + width * 4] for row in range(height))
rgb = bytearray(width * height * 3)
rgb[0::3] = pixels[2::4]
rgb[1::3] = pixels[1::4]
rgb[2::3] = pixels[0::4]
with (sys.stdout.buffer if arguments[1] == "-" else open(arguments[1], "wb")) as out:
    out.write(b"P6\n%d %d\n255\n" % (width, height))
    out.write(rgb)
