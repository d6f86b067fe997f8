#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/qt/x11_picture.h"

struct xcb_connection_t;

// A window that another program made (the screen-saver daemon's, a settings
// program's preview, or the root window), drawn into over an X connection of
// our own. Nothing here creates a window, grabs input or changes the pointer:
// the host owns all of that. Only the window's size and its exposures are
// watched.
class X11HostWindow {
 public:
  enum class State : std::uint8_t { Fine, WindowGone, ConnectionLost };

  // rootWindow or window: which window to draw into. Null, with a one-line
  // reason in error, when the display cannot be reached, the id names no window,
  // or the window's pixels are not ones an RGB32 image can be copied into.
  static std::unique_ptr<X11HostWindow> Open(bool rootWindow, std::uint32_t window, std::string& error);
  ~X11HostWindow();
  X11HostWindow(const X11HostWindow&) = delete;
  X11HostWindow& operator=(const X11HostWindow&) = delete;

  int Width() const { return picture_->Width(); }
  int Height() const { return picture_->Height(); }
  // Readable when events have come in.
  int ConnectionFd() const;

  // Handles every event that has come in, reporting a new size or an exposure.
  State ProcessPendingEvents(const std::function<void(int width, int height)>& resized,
                             const std::function<void()>& exposed);

  X11Picture& Picture() { return *picture_; }

 private:
  X11HostWindow() = default;

  xcb_connection_t* connection_ = nullptr;
  std::unique_ptr<X11Picture> picture_;
};
