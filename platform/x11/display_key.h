#pragma once

#include <string>

// The key of the instance claim (see AnotherInstanceRunning) for the X display
// xcb connects to for this DISPLAY: equal keys for two ways of writing the
// same display, different keys for different displays. Where the same display
// could be reached two ways that the text alone cannot tell apart, the keys
// differ: two savers on one display are the lesser harm than none on the
// second.
//
// xcb_parse_display reads the text, so the key follows xcb's grammar,
// [protocol/]host:display[.screen], wherever xcb's own reading goes. The
// screen does not count (":0" and ":0.1" are one display). An empty host, the
// host "unix" and the protocol "unix" all mean this machine's socket for that
// display number, and so does a path to it, /tmp/.X11-unix/XN (newer xcb takes
// a socket's path as DISPLAY). Any other host is reached over TCP and keeps
// its own key, "localhost" included: over ssh, localhost:10 is a forwarded
// remote display, not a local :10. A missing or unreadable DISPLAY, on which
// no connection can be made, still has a key. Reaches no server.
std::string X11DisplayKey(const char* display);
