#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "display/event_pump.h"
#include "display/pixel_surface.h"
#include "platform/win32/gdi_glyphs.h"
#include "platform/win32/monitors.h"
#include "shell/front_end.h"
#include "shell/saver_parts.h"

// The saver's windows on Windows (Form1): a black top-most pop-up over the
// primary monitor, where the match plays, and a black cover over every other
// monitor. Key presses, clicks and mouse movements on any of them go to the
// session's handlers; monitors added, removed or resized are followed, covers
// at once, the picture from the next game on. No task-bar entry. Another
// program's window becoming active and the end of the user's session end the
// saver like a key.
class SaverWindow final : public SaverWindowBase {
 public:
  explicit SaverWindow(Pacing pacing = {});
  ~SaverWindow() override;
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  void ShowWindow() override;
  void RefreshWindow() override;
  void HideWindow() override;
  void SetPointerVisible(bool visible) override;
  void SetScreenSaverActive(bool active) override;

 private:
  SaverParts& Parts() override { return parts_; }
  // The windows go first, so the desktop has the screen back before the
  // process ends.
  [[noreturn]] void EndProcess() override;
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void FollowActivation(bool active);
  HWND MakeWindow(const RECT& area, HWND owner);
  void FollowMonitors();
  void InvalidateChanged();

  MonitorArea monitor_;  // the primary one, where the match plays
  GdiGlyphs glyphs_;
  SaverParts parts_;
  HWND primary_ = nullptr;
  std::vector<HWND> covers_;
  // Set once the saver's windows have been the active ones: only then is a
  // loss of activation another program's doing.
  bool wasActive_ = false;
  // The screen-saver setting as the user had it before the saver ran.
  std::optional<BOOL> activeBefore_;
};
