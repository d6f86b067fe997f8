#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/host_request.h"

namespace Module1 {

enum class StartSwitch : std::uint8_t { Password, Settings, Preview, Saver };

// Where the desktop hands the arguments over one by one, they are joined in
// order with single blanks. Text is UTF-8 throughout.
std::string JoinArguments(const std::vector<std::string_view>& arguments);

// The first two characters of the argument text (the whole text when shorter),
// lower-case letters made upper-case by the platform's own case mapping.
std::u32string SwitchOf(std::string_view argumentText, const std::function<char32_t(char32_t)>& upperCase);

StartSwitch ClassifySwitch(std::u32string_view switchText);

// What start-up needs from the desktop; tests put a recorder in its place.
class StartPlatform {
 public:
  virtual ~StartPlatform() = default;
  virtual bool AnotherInstanceRunning() = 0;
  virtual std::string ArgumentText() = 0;
  virtual char32_t UpperCase(char32_t c) = 0;
  // Returns once the user has closed the box.
  virtual void ShowMessageBox(std::string_view text, std::string_view title) = 0;
  // On the desktop these two never return; a recorder does.
  virtual void EndProgram() = 0;
  virtual void LoadSaverWindow() = 0;
  // Shows the dialog and returns at once.
  virtual void LoadSettingsDialog() = 0;

  // Hosted mode, where the window system has saver daemons that make the
  // saver's window themselves and name it (X11's, see HostRequest). Read
  // first; the defaults are a window system without such daemons, which never
  // reaches the other two.
  virtual HostRequest HostWindow() { return {}; }
  // Plays the match in that window; on the desktop never returns.
  virtual void LoadHostedSaver(const HostRequest& /*request*/) {}
  // One line, the program's name first, and this exit status; on the desktop
  // never returns.
  virtual void EndWithMessage(std::string_view /*text*/, int /*status*/) {}
};

void ProgramStart(StartPlatform& platform);

}  // namespace Module1
