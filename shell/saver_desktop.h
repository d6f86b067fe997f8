#pragma once

#include <cstdint>

// The desktop's SPI_SETSCREENSAVEACTIVE action, by its number: the desktop's own
// header makes that name a macro.
inline constexpr std::uint32_t kSpiSetScreenSaveActive = 17;

// What the saver's life needs from a front end's window and desktop, in plain
// terms; DesktopCalls turns the desktop calls the session makes into these.
class SaverDesktop {
 public:
  virtual ~SaverDesktop() = default;
  // Start step 1: the black window over the primary monitor, covers over the
  // others, input taken wherever the platform lets a saver take it.
  virtual void ShowWindow() = 0;
  // Repaints the whole window from the surface at once, before returning.
  virtual void RefreshWindow() = 0;
  virtual void HideWindow() = 0;
  // Called only when the pointer's visibility changes; it starts visible.
  virtual void SetPointerVisible(bool visible) = 0;
  // The desktop's screen-saver-active setting, changed for this session only:
  // nothing is written to the user's stored profile or announced. A front end
  // without such a setting stands in for it.
  virtual void SetScreenSaverActive(bool active) = 0;
  // Never returns on a desktop; tests record it, and the session then lets the
  // match cycle come to an end.
  virtual void EndProgram() = 0;
};

// The two desktop calls of the saver window's handlers, with the names and
// arguments the desktop gives them, kept once for every front end.
class DesktopCalls {
 public:
  explicit DesktopCalls(SaverDesktop& desktop) : desktop_(desktop) {}

  // The desktop's display counter: each call adds one (show non-zero) or takes
  // one away (zero), and the pointer is visible while the count is zero or
  // more. Returns the new count.
  int ShowCursor(std::int32_t show);
  // Knows kSpiSetScreenSaveActive only: a non-zero param makes the setting
  // active, zero inactive; pvParam is not read, and winIni is ignored, as the
  // setting is never stored. Returns non-zero for that action, 0 for any other.
  int SystemParametersInfoA(std::uint32_t action, std::int32_t param, const void* pvParam, std::uint32_t winIni);

 private:
  SaverDesktop& desktop_;
  int cursorCount_ = 0;
};
