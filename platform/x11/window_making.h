#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>

#include "display/pixel_geometry.h"

class X11Connection;

// The making of the program's own top-level windows: the saver window, its
// covers, the dialogs and the message box. Each is made the same way: a
// background pixel, so the server paints it before the program gets round to
// it; an event mask that names exactly the events used; the program's class
// (velmoraq, Velmoraq); and the owner's pid and machine (_NET_WM_PID and
// WM_CLIENT_MACHINE), as toolkits set them: a window manager offers to kill a
// client that stops answering by them, and xdotool and wmctrl find a program's
// windows by its pid. What a window then does with the server (mapping,
// grabs, focus) is the talk of its own file.

// A black window over `area` (at least one pixel each way), named `title`
// when one is given (the window has no title bar). Override-redirect unless
// `managed`, so that the window manager leaves it alone; a managed one asks to
// be full screen and focused, and reports its focus changes. Its structure
// events tell when another client destroys it.
xcb_window_t MakeSaverWindow(const X11Connection& connection, const PixelRect& area, bool managed,
                             std::uint32_t inputEvents, xcb_cursor_t cursor, std::string_view title = {});
// The same on another screen of the display than the connection's: a window
// lives on the screen of its parent root, with that screen's visual and black.
xcb_window_t MakeSaverWindow(const X11Connection& connection, const xcb_screen_t& screen, const PixelRect& area,
                             bool managed, std::uint32_t inputEvents, xcb_cursor_t cursor, std::string_view title = {});

// A window of `width` by `height` pixels, white until drawn, where the window
// manager puts a new window, framed as a dialog: its title, that fixed size,
// move and close but no minimise or maximise, a dialog's window type, modal
// when `modal`. Closing the frame sends WM_DELETE_WINDOW in WM_PROTOCOLS.
xcb_window_t MakeDialogWindow(const X11Connection& connection, int width, int height, std::string_view title,
                              bool modal, std::uint32_t events, xcb_atom_t protocols, xcb_atom_t deleteWindow);

// A cursor whose one pixel is transparent. Given to every window and to the
// pointer grab, it hides the pointer wherever it is, on every screen (the
// server makes a cursor for all of them); the user's own cursor is
// left as it was, so nothing needs restoring if the saver is killed.
xcb_cursor_t MakeInvisibleCursor(const X11Connection& connection);
