#pragma once

#include <memory>
#include <string>

#include "shell/command_line.h"
#include "shell/settings_session.h"

class DialogWindow;
class FreeTypeGlyphs;
class SettingsDialogView;
class X11Connection;
class X11Events;

// Start-up on X11. The connection to the X server is made only when a window or
// the message box needs it, so a second instance and "/P" end without ever
// connecting; a display that cannot be reached then ends the program with one
// line and status 1.
class DesktopStart final : public Module1::StartPlatform, private SettingsDesktop {
 public:
  DesktopStart(int argc, const char* const* argv);
  ~DesktopStart() override;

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
  X11Connection& Connect();
  double Scale() const;

  std::string argumentText_;
  std::unique_ptr<X11Connection> connection_;
  std::unique_ptr<FreeTypeGlyphs> glyphs_;
  SettingsSession settings_{*this};
  std::unique_ptr<SettingsDialogView> dialogView_;
  std::unique_ptr<DialogWindow> dialog_;
  std::unique_ptr<X11Events> dialogEvents_;
};
