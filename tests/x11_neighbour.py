#!/usr/bin/env python3
# Another X client beside the saver, for the end-to-end tests:
#   x11_neighbour.py beneath RRGGBB   a plain window of that colour over the
#                                     whole screen, given the input focus, that
#                                     prints its id, then one line for each key
#                                     and button pressed in it ("key 38",
#                                     "button 1"): what a saver lets through
#   x11_neighbour.py above RRGGBB     an override-redirect window of that colour
#                                     over the whole screen, mapped above all
#                                     (a notification, a tooltip, an on-screen
#                                     display); prints its id once mapped
#   x11_neighbour.py grabbed          status 0 when another client holds both
#                                     the keyboard and the pointer grab
# Both windows stay until the program is killed. The screen is DISPLAY's.
# Plain Xlib through ctypes: no Python X library is a Debian package the tests
# otherwise need.
import ctypes
import sys

usage = "usage: x11_neighbour.py beneath RRGGBB | above RRGGBB | grabbed"
if len(sys.argv) < 2 or sys.argv[1] not in ("beneath", "above", "grabbed"):
    sys.exit(usage)
if sys.argv[1] != "grabbed":
    if len(sys.argv) != 3 or len(sys.argv[2]) != 6:
        sys.exit(usage)
    try:
        colour = int(sys.argv[2], 16)
    except ValueError:
        sys.exit(usage)
elif len(sys.argv) != 2:
    sys.exit(usage)

x11 = ctypes.CDLL("libX11.so.6")
ulong = ctypes.c_ulong
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
for name in ("XDefaultRootWindow", "XCreateSimpleWindow"):
    getattr(x11, name).restype = ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_uint, ulong, ulong]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ulong, ctypes.c_long]
x11.XMapRaised.argtypes = [ctypes.c_void_p, ulong]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ulong]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int, ulong]
x11.XGrabPointer.argtypes = [ctypes.c_void_p, ulong, ctypes.c_int, ctypes.c_uint, ctypes.c_int, ctypes.c_int,
                             ulong, ulong, ulong]
x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ulong]
x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ulong]


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ulong), ("background_pixel", ulong), ("border_pixmap", ulong),
                ("border_pixel", ulong), ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ulong), ("backing_pixel", ulong),
                ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ulong), ("cursor", ulong)]


x11.XChangeWindowAttributes.argtypes = [ctypes.c_void_p, ulong, ulong, ctypes.POINTER(SetWindowAttributes)]


class InputEvent(ctypes.Structure):
    # XKeyEvent and XButtonEvent share this layout; keycode and button alike.
    _fields_ = [("type", ctypes.c_int), ("serial", ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ulong), ("root", ulong), ("subwindow", ulong),
                ("time", ulong), ("x", ctypes.c_int), ("y", ctypes.c_int), ("x_root", ctypes.c_int),
                ("y_root", ctypes.c_int), ("state", ctypes.c_uint), ("detail", ctypes.c_uint),
                ("same_screen", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("input", InputEvent), ("pad", ctypes.c_long * 24)]


KEY_PRESS, BUTTON_PRESS, MAP_NOTIFY = 2, 4, 19
KEY_PRESS_MASK, BUTTON_PRESS_MASK, STRUCTURE_NOTIFY_MASK = 1 << 0, 1 << 2, 1 << 17
CW_OVERRIDE_REDIRECT = 1 << 9
GRAB_SUCCESS, ALREADY_GRABBED, GRAB_MODE_ASYNC = 0, 1, 1

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
root = x11.XDefaultRootWindow(display)

if sys.argv[1] == "grabbed":
    # A grab of our own fails with AlreadyGrabbed exactly when another client
    # holds it; one that succeeds is let go at once.
    keyboard = x11.XGrabKeyboard(display, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0)
    pointer = x11.XGrabPointer(display, root, 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0, 0)
    x11.XUngrabKeyboard(display, 0)
    x11.XUngrabPointer(display, 0)
    x11.XSync(display, 0)
    sys.exit(0 if keyboard == ALREADY_GRABBED and pointer == ALREADY_GRABBED else 1)

screen = x11.XDefaultScreen(display)
window = x11.XCreateSimpleWindow(display, root, 0, 0, x11.XDisplayWidth(display, screen),
                                 x11.XDisplayHeight(display, screen), 0, colour, colour)
if sys.argv[1] == "above":
    attributes = SetWindowAttributes()
    attributes.override_redirect = 1
    x11.XChangeWindowAttributes(display, window, CW_OVERRIDE_REDIRECT, ctypes.byref(attributes))
    x11.XSelectInput(display, window, STRUCTURE_NOTIFY_MASK)
else:
    x11.XSelectInput(display, window, KEY_PRESS_MASK | BUTTON_PRESS_MASK | STRUCTURE_NOTIFY_MASK)
x11.XMapRaised(display, window)
event = Event()
while True:
    x11.XNextEvent(display, ctypes.byref(event))
    if event.type == MAP_NOTIFY:
        if sys.argv[1] == "beneath":
            x11.XSetInputFocus(display, window, 1, 0)  # RevertToPointerRoot, CurrentTime
            x11.XSync(display, 0)
        print(window, flush=True)
    elif event.type == KEY_PRESS:
        print("key", event.input.detail, flush=True)
    elif event.type == BUTTON_PRESS:
        print("button", event.input.detail, flush=True)
