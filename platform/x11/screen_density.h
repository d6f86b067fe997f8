#pragma once

#include <xcb/xcb.h>

#include <string_view>

// The screen's density the X11 way: the Xft.dpi resource desktops set for a
// dense screen, as a scale over 96 dots per inch.
//
// The resources are read by X's resource rules (xcb-xrm), so what counts is
// what every Xft program would see: a later entry over an earlier one, and
// patterns such as "*dpi". The value may have a fraction, as Xft allows.
//
// A factor under 1.25 counts as 1: a screen that claims a few per cent more is
// misconfigured rather than dense, and scaling by so little only blurs the
// picture. No resource, a value that is not a number, and an absurd one (0 dpi
// or less, or more than 16 times 96) count as 1 as well.
double ScaleFromResources(std::string_view resources);

// The scale from the resources xrdb keeps on this root window
// (RESOURCE_MANAGER), or, where it keeps none, from the user's resource files,
// as xcb_xrm_database_from_default finds them.
double ScreenScale(xcb_connection_t* connection, xcb_window_t root);
