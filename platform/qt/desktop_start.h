#pragma once

#include <memory>
#include <string>

#include "shell/command_line.h"

class Form1;
class Form2;
class QApplication;

// Start-up on the desktop. The Qt application is made only when a window or the
// message box needs it, so a second instance and "/P" end without ever
// connecting to the window system.
class DesktopStart final : public Module1::StartPlatform {
 public:
  DesktopStart(int argc, const char* const* argv);
  ~DesktopStart() override;

  bool AnotherInstanceRunning() override;
  std::string ArgumentText() override { return argumentText_; }
  char32_t UpperCase(char32_t c) override;
  void ShowMessageBox(std::string_view text, std::string_view title) override;
  [[noreturn]] void EndProgram() override;
  [[noreturn]] void LoadSaverWindow() override;
  void LoadSettingsDialog() override;

  // Serves the events of a loaded window, which ends the program when it closes.
  int ServeWindows();

 private:
  void StartApplication();

  std::string argumentText_;
  const char* programPath_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<Form2> dialog_;
};
