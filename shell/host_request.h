#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How xscreensaver and its settings program start a saver: they make the window
// themselves and name it on the command line (--root, -root, -window-id ID,
// --window-id ID) or in XSCREENSAVER_WINDOW. Such a start draws into that window
// and is not one of the desktop switches at all.
//
// Precedence, from strongest:
//   1. -window-id/--window-id ID: that window, whatever else is given (the
//      settings program's preview names its own window this way);
//   2. -root/--root: the window in XSCREENSAVER_WINDOW when it is set, else the
//      root window;
//   3. XSCREENSAVER_WINDOW set and not empty, with any other command line ("/s"
//      included): that window. The daemon sets it for the savers it starts, and
//      such a saver must never put a window of its own over the daemon's.
// Arguments xscreensaver may add besides these (-fps, -visual ...) are ignored.
struct HostRequest {
  enum class Kind : std::uint8_t { NotHosted, RootWindow, Window, Invalid };
  Kind kind = Kind::NotHosted;
  std::uint32_t window = 0;  // for Window
  std::string error;         // for Invalid: one line, without the program's name
};

// X resource ids are 29 bits wide; 0 is no window. Decimal or 0x-hex, nothing else.
bool ParseWindowId(std::string_view text, std::uint32_t& window);

// args without the program's own name; environment value null when unset.
HostRequest ReadHostRequest(const std::vector<std::string_view>& args, const char* xscreensaverWindow);
