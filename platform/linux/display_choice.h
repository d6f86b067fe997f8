#pragma once

#include <cstdint>
#include <string>

// Which window system shows a window of the program, decided once at start-up
// from what the environment names and what the Wayland compositor offers. The
// saver needs layer-shell (zwlr_layer_shell_v1) to cover every output above all
// windows; the dialog and the message box need only xdg-shell (xdg_wm_base).
//
// 1. No WAYLAND_DISPLAY: X11 through DISPLAY, as always.
// 2. A compositor that offers layer-shell, and xdg-shell for a dialog: Wayland.
// 3. Otherwise X11 when DISPLAY is set (XWayland, say).
// 4. Without DISPLAY, a dialog still opens on a compositor with xdg-shell: it
//    needs no layer-shell, and there is nothing else to show it on.
// 5. Otherwise nothing: one line says what is missing.
enum class WindowKind : std::uint8_t { Saver, Dialog };
enum class DisplayKind : std::uint8_t { Wayland, X11, None };

struct DisplayFacts {
  std::string waylandDisplay;  // WAYLAND_DISPLAY; empty when unset
  bool compositorReached = false;
  bool offersLayerShell = false;
  bool offersXdgShell = false;
  bool x11Display = false;   // DISPLAY is set and not empty
  std::string whyUnreached;  // when not reached, and known: one line
};

struct DisplayChoice {
  DisplayKind kind = DisplayKind::None;
  std::string error;  // for None: one line, without the program's name
  bool operator==(const DisplayChoice&) const = default;
};

DisplayChoice ChooseDisplay(const DisplayFacts& facts, WindowKind window);
