#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/display_choice.h"
#include "shell/front_end.h"

class FreeTypeGlyphs;
class WindowSystem;

// Start-up on Linux, over X11 or Wayland. The window system is reached only
// when a window or the message box needs it, so a second instance and "/P" end
// without ever connecting; it is chosen then, once (see ChooseDisplay), and a
// display that cannot be reached ends the program with one line and status 1.
class LinuxStart final : public FrontEnd, private SettingsDesktop {
 public:
  LinuxStart(int argc, const char* const* argv);
  ~LinuxStart() override;

  bool AnotherInstanceRunning() override;
  std::string ArgumentText() override { return argumentText_; }
  char32_t UpperCase(char32_t c) override;
  void ShowMessageBox(std::string_view text, std::string_view title) override;
  // Also the settings dialog's: closing it ends the program.
  [[noreturn]] void EndProgram() override;
  [[noreturn]] void LoadSaverWindow() override;
  void LoadSettingsDialog() override;
  // From the arguments and XSCREENSAVER_WINDOW; hosted mode is X11's only and
  // never looks at Wayland.
  HostRequest HostWindow() override;
  [[noreturn]] void LoadHostedSaver(const HostRequest& request) override;
  [[noreturn]] void EndWithMessage(std::string_view text, int status) override;
  void ServeWindows() override;

 private:
  void UnloadDialog() override;
  WindowSystem& Windows(WindowKind window);

  std::vector<std::string_view> arguments_;
  std::string argumentText_;
  std::unique_ptr<WindowSystem> windows_;
  std::unique_ptr<FreeTypeGlyphs> glyphs_;
  SettingsSession settings_{*this};
  std::unique_ptr<SettingsDialogView> dialogView_;
};
