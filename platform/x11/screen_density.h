#pragma once

#include <xcb/xcb.h>

#include <string_view>

// The screen's density the X11 way: the Xft.dpi resource desktops set for a
// dense screen, as a scale over 96 dots per inch.
//
// A factor under 1.25 counts as 1: a screen that claims a few per cent more is
// misconfigured rather than dense, and scaling by so little only blurs the
// picture. No resource, a value that is not a number, and an absurd one (0 dpi
// or less, or more than 16 times 96) count as 1 as well.
double ScaleFromResources(std::string_view resources);

// The scale from the resources xrdb keeps on this root window (RESOURCE_MANAGER).
double ScreenScale(xcb_connection_t* connection, xcb_window_t root);
