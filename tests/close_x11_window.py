#!/usr/bin/env python3
# Closes an X11 window the ways a desktop does, for the end-to-end tests:
#   close_x11_window.py delete WINDOW  WM_DELETE_WINDOW to the window, as a
#                                      window manager's close button sends it
#   close_x11_window.py net WINDOW     _NET_CLOSE_WINDOW to the root window,
#                                      asking the window manager to close it
# WINDOW as xdotool prints it (decimal) or in hex. Plain Xlib through ctypes:
# no Python X library is a Debian package the tests otherwise need.
import ctypes
import sys

if len(sys.argv) != 3 or sys.argv[1] not in ("delete", "net"):
    sys.exit("usage: close_x11_window.py delete|net WINDOW")
try:
    window = int(sys.argv[2], 0)
except ValueError:
    sys.exit(f"not a window id: {sys.argv[2]!r}")

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x11.XFlush.argtypes = [ctypes.c_void_p]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.format = 32
if sys.argv[1] == "delete":
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
else:
    event.xclient.message_type = x11.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
    event.xclient.data[1] = 2  # from a pager, that is, from the user
    # SubstructureRedirect | SubstructureNotify: what a window manager listens for.
    x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, (1 << 20) | (1 << 19), ctypes.byref(event))
x11.XFlush(display)
