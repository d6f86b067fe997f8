#include "platform/win32/start_platform.h"

#include <windows.h>

#include "platform/win32/message_box.h"
#include "platform/win32/process_life.h"
#include "platform/win32/saver_window.h"
#include "platform/win32/settings_window.h"
#include "platform/win32/wide_text.h"

Win32Start::Win32Start(const wchar_t* commandLine)
    : argumentText_(WideToUtf8(CommandTail(commandLine != nullptr ? commandLine : L""))) {}

Win32Start::~Win32Start() = default;

bool Win32Start::AnotherInstanceRunning() { return ::AnotherInstanceRunning(); }

char32_t Win32Start::UpperCase(char32_t c) { return DesktopUpperCase(c); }

void Win32Start::ShowMessageBox(std::string_view text, std::string_view title) { ShowPlainMessageBox(text, title); }

void Win32Start::EndProgram() { ::EndProgram(); }

void Win32Start::LoadSaverWindow() {
  SaverWindow window;
  window.Run();
}

void Win32Start::LoadSettingsDialog() {
  dialog_ = std::make_unique<SettingsWindow>();
  dialog_->Load();
}

void Win32Start::ServeWindows() {
  if (dialog_) dialog_->ServeUntilClosed();
}
