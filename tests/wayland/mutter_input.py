#!/usr/bin/env python3
"""Types, clicks and moves on a Mutter session through its RemoteDesktop D-Bus
service, as a remote-desktop client does. The session lasts as long as this
program: it reads one command a line on its input (key CODE, with an evdev key
code; click; motion DX DY) and answers "ok" once Mutter has taken it."""
import sys

import dbus

SERVICE = "org.gnome.Mutter.RemoteDesktop"
bus = dbus.SessionBus()
desktop = dbus.Interface(bus.get_object(SERVICE, "/org/gnome/Mutter/RemoteDesktop"), SERVICE)
session = dbus.Interface(bus.get_object(SERVICE, desktop.CreateSession()), SERVICE + ".Session")
session.Start()
print("ready", flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == "key":
        for pressed in (True, False):
            session.NotifyKeyboardKeycode(dbus.UInt32(int(words[1])), pressed)
    elif words[0] == "click":
        for pressed in (True, False):
            session.NotifyPointerButton(dbus.Int32(0x110), pressed)  # BTN_LEFT
    elif words[0] == "motion":
        session.NotifyPointerMotionRelative(dbus.Double(float(words[1])), dbus.Double(float(words[2])))
    else:
        print("unknown command: " + line.strip(), file=sys.stderr, flush=True)
        continue
    print("ok", flush=True)
session.Stop()
