#pragma once

#include <xcb/xcb.h>

class X11Connection;

// Names this process and its machine on a top-level window (_NET_WM_PID and
// WM_CLIENT_MACHINE), as toolkits do: a window manager offers to kill a client
// that stops answering by them, and xdotool and wmctrl find a program's windows
// by its pid. The pid means nothing without the machine, so both go together.
void SetWindowOwner(const X11Connection& connection, xcb_window_t window);
