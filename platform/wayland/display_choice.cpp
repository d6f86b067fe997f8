#include "platform/wayland/display_choice.h"

bool WaylandNamed(const char* waylandDisplay) { return waylandDisplay != nullptr && *waylandDisplay != '\0'; }

DisplayChoice ChooseDisplay(const DisplayFacts& facts, WindowKind window) {
  if (facts.waylandDisplay.empty()) return {DisplayKind::X11, {}};
  const bool reached = facts.compositorReached;
  const bool needsXdgShell = window == WindowKind::Dialog;
  if (reached && facts.offersLayerShell && (!needsXdgShell || facts.offersXdgShell)) {
    return {DisplayKind::Wayland, {}};
  }
  if (facts.x11Display) return {DisplayKind::X11, {}};
  if (reached && needsXdgShell && facts.offersXdgShell) return {DisplayKind::Wayland, {}};

  constexpr const char* kNoX11 = ", and DISPLAY is not set for X11";
  if (!reached) {
    return {DisplayKind::None, "cannot reach the Wayland compositor \"" + facts.waylandDisplay + "\"" + kNoX11};
  }
  if (needsXdgShell) {
    return {DisplayKind::None,
            std::string("the Wayland compositor offers no xdg_wm_base (xdg-shell) for the dialog") + kNoX11};
  }
  return {DisplayKind::None,
          std::string("the Wayland compositor offers no zwlr_layer_shell_v1 (layer-shell) for the saver") + kNoX11};
}
