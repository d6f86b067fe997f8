#pragma once

#include <windows.h>

#include <string_view>

#include "shell/settings_session.h"

// The settings dialog of a saver that has none (Form2), as a plain top-level
// window laid out from the shared table: title, fixed thin frame, no minimise or
// maximise box, client area and controls in 96-dpi pixels scaled to the
// monitor. A plain window rather than a dialog box, which would close on Escape
// and press a default button on Enter: here Enter presses only the focused
// button, Escape does nothing, Tab and Shift-Tab move between OK and Cancel,
// and OK, Cancel, the close button and the window menu's Close each end the
// program once.
class SettingsWindow final : public SettingsDesktop {
 public:
  SettingsWindow();
  ~SettingsWindow() override;
  SettingsWindow(const SettingsWindow&) = delete;
  SettingsWindow& operator=(const SettingsWindow&) = delete;

  // Shows the dialog with the focus on OK and returns.
  void Load();
  // Serves the dialog's messages while it is open, then ends the program
  // through the session.
  void ServeUntilClosed();

  void UnloadDialog() override;
  [[noreturn]] void EndProgram() override;

  HWND Handle() const { return window_; }
  // A control by its name in the layout table; null when there is none.
  HWND Control(std::string_view name) const;
  // The keys the dialog handles itself before the dialog manager sees them;
  // true when message was one of them.
  bool HandleDialogKey(const MSG& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void LayOut(UINT dpi);

  SettingsSession session_{*this};
  HWND window_ = nullptr;
  HWND controls_[settings_dialog::kControls.size()] = {};
  HWND lastFocus_ = nullptr;  // given back when the dialog is activated again
  HFONT font_ = nullptr;
};
