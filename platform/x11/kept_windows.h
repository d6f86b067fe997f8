#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "display/pixel_geometry.h"

class X11Connection;

// A saver window is no ordinary client window: what another client does to it
// (a pager that unmaps it, a notification or a tooltip that comes up above it,
// a program that moves or shrinks it) would show the desktop under a saver
// that thinks it covers the screen. Each of its top-level windows is kept
// where it belongs, on its screen's root, and undone whatever changes it.
struct KeptWindow {
  xcb_window_t window;
  xcb_window_t root;
  PixelRect area;
};

// Stacking changes among the root's children (a window mapped, raised,
// circulated) send MapNotify, ConfigureNotify and CirculateNotify to the
// program from now on. Heard rather than looked for on a timer: a saver that
// runs for hours costs nothing while nobody touches the stack, and a window
// raised above it is covered again at once, not a second later. Visibility
// events would say the same more directly, but under a compositing manager
// every redirected window counts as unobscured, so they never come there.
void HearRestacking(const X11Connection& connection, xcb_window_t root);

// Raises those of `kept` on `root` that another window stands above, in the
// order given (the last ends on top); asks the server for the stacking order
// and waits. Our own raise sends the events that call this again; it then
// finds nothing to do, so the two never chase each other.
void KeepOnTop(const X11Connection& connection, xcb_window_t root, const std::vector<KeptWindow>& kept);

// Puts the window back over its area, after another client moved or resized it.
void PutBack(const X11Connection& connection, const KeptWindow& kept);

// The X screens other than the connection's (a display of several screens
// without Xinerama, as ":0.0" and ":0.1"): each gets one black window over
// its whole root, destroyed with the object. Their input needs no window of
// its own: the keyboard grab takes keys wherever the pointer is, and the
// pointer grab reports motions and clicks on another screen to the grab
// window too, with root coordinates of that screen.
class ScreenCovers {
 public:
  explicit ScreenCovers(const X11Connection& connection) : connection_(connection) {}
  ~ScreenCovers();
  ScreenCovers(const ScreenCovers&) = delete;
  ScreenCovers& operator=(const ScreenCovers&) = delete;

  // Makes and maps the covers, above everything on their screens, and hears
  // the stacking changes there.
  void Show(std::uint32_t inputEvents, xcb_cursor_t cursor);
  void SetCursor(xcb_cursor_t cursor) const;
  void Hide() const;
  const std::vector<KeptWindow>& List() const { return covers_; }

 private:
  const X11Connection& connection_;
  std::vector<KeptWindow> covers_;
};
