#include "platform/linux/display_choice.h"

#include "shell/shown_text.h"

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
    const std::string why = facts.whyUnreached.empty() ? "" : ": " + facts.whyUnreached;
    return {DisplayKind::None, "cannot reach the Wayland compositor " + Quoted(facts.waylandDisplay) + why + kNoX11};
  }
  if (needsXdgShell) {
    return {DisplayKind::None,
            std::string("the Wayland compositor offers no xdg_wm_base (xdg-shell) for the dialog") + kNoX11};
  }
  return {DisplayKind::None,
          std::string("the Wayland compositor offers no zwlr_layer_shell_v1 (layer-shell) for the saver") + kNoX11};
}
