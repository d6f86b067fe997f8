#include "platform/linux/display_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/environment.h"

namespace {

TEST(ChooseDisplay, WaylandOnlyWhereTheCompositorOffersWhatTheWindowNeeds) {
  constexpr const char* kNoLayerShell =
      "the Wayland compositor offers no zwlr_layer_shell_v1 (layer-shell) for the saver, and DISPLAY is not set "
      "for X11";
  constexpr const char* kNoXdgShell =
      "the Wayland compositor offers no xdg_wm_base (xdg-shell) for the dialog, and DISPLAY is not set for X11";
  constexpr const char* kUnreached =
      "cannot reach the Wayland compositor \"wayland-1\", and DISPLAY is not set for X11";
  constexpr const char* kNoRuntimeDir =
      "cannot reach the Wayland compositor \"wayland-1\": XDG_RUNTIME_DIR is invalid or not set in the "
      "environment, and DISPLAY is not set for X11";
  constexpr const char* kEscapes =
      "cannot reach the Wayland compositor \"?]0;owned??[2J\", and DISPLAY is not set for X11";
  const std::string kLong =
      "cannot reach the Wayland compositor \"" + std::string(40, 'w') + "...\", and DISPLAY is not set for X11";
  struct Case {
    const char* what;
    DisplayFacts facts;
    DisplayChoice saver;
    DisplayChoice dialog;
  };
  const DisplayChoice wayland{DisplayKind::Wayland, {}};
  const DisplayChoice x11{DisplayKind::X11, {}};
  const Case cases[] = {
      // X11 reports a missing DISPLAY itself, as it always has.
      {"no Wayland display named", {"", false, false, false, true, ""}, x11, x11},
      {"neither display named", {"", false, false, false, false, ""}, x11, x11},
      {"sway, Hyprland, KWin", {"wayland-1", true, true, true, true, ""}, wayland, wayland},
      {"the same without XWayland", {"wayland-1", true, true, true, false, ""}, wayland, wayland},
      {"GNOME with XWayland", {"wayland-1", true, false, true, true, ""}, x11, x11},
      {"GNOME without XWayland",
       {"wayland-1", true, false, true, false, ""},
       {DisplayKind::None, kNoLayerShell},
       wayland},
      {"layer-shell without xdg-shell", {"wayland-1", true, true, false, true, ""}, wayland, x11},
      {"layer-shell without xdg-shell or X11",
       {"wayland-1", true, true, false, false, ""},
       wayland,
       {DisplayKind::None, kNoXdgShell}},
      {"a compositor that is gone, with X11", {"wayland-1", false, false, false, true, ""}, x11, x11},
      {"a compositor that is gone, without X11",
       {"wayland-1", false, false, false, false, ""},
       {DisplayKind::None, kUnreached},
       {DisplayKind::None, kUnreached}},
      {"libwayland's reason goes into the one line",
       {"wayland-1", false, false, false, false, "XDG_RUNTIME_DIR is invalid or not set in the environment"},
       {DisplayKind::None, kNoRuntimeDir},
       {DisplayKind::None, kNoRuntimeDir}},
      // The name is the environment's, whatever it holds: a terminal's escape
      // sequences and a name as long as the environment allows are shown cut
      // and harmless.
      {"a name with escape sequences",
       {"\x1b]0;owned\x07\x1b[2J", false, false, false, false, ""},
       {DisplayKind::None, kEscapes},
       {DisplayKind::None, kEscapes}},
      {"a name of 120 KB",
       {std::string(std::size_t{120} * 1024, 'w'), false, false, false, false, ""},
       {DisplayKind::None, kLong},
       {DisplayKind::None, kLong}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseDisplay(c.facts, WindowKind::Saver), c.saver);
    EXPECT_EQ(ChooseDisplay(c.facts, WindowKind::Dialog), c.dialog);
  }
}

TEST(IsNamed, OnlyANameThatIsNotEmpty) {
  EXPECT_FALSE(IsNamed(nullptr));
  EXPECT_FALSE(IsNamed(""));
  EXPECT_TRUE(IsNamed("wayland-0"));
  EXPECT_TRUE(IsNamed("/run/user/1000/wayland-0"));
}

}  // namespace
