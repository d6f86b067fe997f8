#pragma once

#include <memory>
#include <string>

#include "shell/front_end.h"

class SettingsWindow;

// Start-up on Windows: the switches come from the command line, a named mutex
// tells a second instance to end, the message box and the windows are the
// desktop's own.
class Win32Start final : public FrontEnd {
 public:
  // commandLine as GetCommandLineW gives it, the program's own name first.
  explicit Win32Start(const wchar_t* commandLine);
  ~Win32Start() override;

  bool AnotherInstanceRunning() override;
  std::string ArgumentText() override { return argumentText_; }
  char32_t UpperCase(char32_t c) override;
  void ShowMessageBox(std::string_view text, std::string_view title) override;
  [[noreturn]] void EndProgram() override;
  [[noreturn]] void LoadSaverWindow() override;
  void LoadSettingsDialog() override;

  // Serves a loaded dialog until it closes, which ends the program; returns at
  // once when none was loaded.
  void ServeWindows() override;

 private:
  std::string argumentText_;
  std::unique_ptr<SettingsWindow> dialog_;
};
