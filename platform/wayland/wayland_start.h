#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/wayland/display_choice.h"
#include "shell/command_line.h"
#include "shell/settings_session.h"

class FreeTypeGlyphs;
class SettingsDialogView;
class WaylandConnection;
class WaylandDialogWindow;
class WaylandEvents;

// Start-up where WAYLAND_DISPLAY names a compositor. The compositor is asked
// only when a window or the message box is needed, so a second instance and
// "/P" end without ever connecting; what it offers then decides, once, whether
// the window is shown here or by the X11 start-up (see ChooseDisplay).
class WaylandStart final : public Module1::StartPlatform, private SettingsDesktop {
 public:
  // x11 takes over everything a window needs when the choice falls on X11;
  // serveX11 then serves its windows.
  WaylandStart(int argc, const char* const* argv, Module1::StartPlatform& x11, std::function<int()> serveX11);
  ~WaylandStart() override;

  bool AnotherInstanceRunning() override;
  std::string ArgumentText() override { return argumentText_; }
  char32_t UpperCase(char32_t c) override;
  void ShowMessageBox(std::string_view text, std::string_view title) override;
  // Also the settings dialog's: closing it ends the program.
  [[noreturn]] void EndProgram() override;
  [[noreturn]] void LoadSaverWindow() override;
  void LoadSettingsDialog() override;

  // Serves the events of a loaded dialog, which ends the program when it
  // closes; returns at once when none was loaded.
  int ServeWindows();

 private:
  void UnloadDialog() override;
  // True when the window goes on Wayland; ends the program with one line when
  // it can go nowhere.
  bool OnWayland(WindowKind window);
  int DialogScale() const;

  std::string argumentText_;
  Module1::StartPlatform& x11_;
  std::function<int()> serveX11_;
  bool onX11_ = false;
  std::unique_ptr<WaylandConnection> connection_;
  std::unique_ptr<FreeTypeGlyphs> glyphs_;
  SettingsSession settings_{*this};
  std::unique_ptr<SettingsDialogView> dialogView_;
  std::unique_ptr<WaylandDialogWindow> dialog_;
  std::unique_ptr<WaylandEvents> dialogEvents_;
};
