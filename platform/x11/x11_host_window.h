#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

class X11Connection;
class X11Picture;

// A window that another program made (the screen-saver daemon's, a settings
// program's preview, or the root window), drawn into over our connection.
// Nothing here creates a window, grabs input or changes the pointer: the host
// owns all of that. Only the window's size, its exposures and its end are
// watched.
class X11HostWindow {
 public:
  // What one event meant for the window.
  enum class Change : std::uint8_t { None, Resized, Exposed, Gone };

  // rootWindow or window: which window to draw into. Null, with a one-line
  // reason in error, when the id names no window or its pixels are not ones
  // the surface's can be copied into.
  static std::unique_ptr<X11HostWindow> Open(X11Connection& connection, bool rootWindow, xcb_window_t window,
                                             std::string& error);
  ~X11HostWindow();
  X11HostWindow(const X11HostWindow&) = delete;
  X11HostWindow& operator=(const X11HostWindow&) = delete;

  int Width() const;
  int Height() const;
  // False for a window one pixel wide or high: a toolkit makes a window so and
  // lays it out a moment later (MATE's preview is born 1x1), and the picture
  // it would show is one pixel.
  bool CanShowPicture() const;
  X11Picture& Picture() { return *picture_; }

  // Takes the new size when the window was resized.
  Change Handle(const xcb_generic_event_t& event);

 private:
  explicit X11HostWindow(std::unique_ptr<X11Picture> picture);

  std::unique_ptr<X11Picture> picture_;
};
