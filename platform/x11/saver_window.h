#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "display/glyph_source.h"
#include "platform/posix/posix_saver_window.h"
#include "platform/x11/device_motion.h"
#include "platform/x11/kept_windows.h"
#include "platform/x11/monitors.h"
#include "platform/x11/x11_events.h"
#include "shell/pointer_reports.h"
#include "shell/saver_parts.h"

class X11Connection;
class X11Picture;

// The saver's windows on X11 (Form1): a black override-redirect window over the
// primary monitor, where the match plays, and a black cover over every other
// monitor. The keyboard and the pointer are grabbed for the saver window, so key
// presses, clicks and motions anywhere go to the session's handlers, motions in
// the saver window's coordinates. Monitors plugged in, taken away or resized
// are followed: the windows at once, the picture from the next game on. A
// window that another client destroys closes the saver, as a key does; a
// keyboard that another program keeps for seconds ends it with one line and
// status 1, since keys would reach that program under a blind screen. Through
// Xwayland, the same holds for a compositor that does not give the saver's
// window the keyboard focus; a focus that leaves it later ends the saver. There
// the saver holds the input only once the compositor hands it the pointer, and
// shows the board from then on, its pointer hidden.
//
// On a plain X server the windows defend their place (see kept_windows.h):
// one that another client unmaps is mapped again, and the saver window takes
// both grabs back at once, since the server dropped them with it, or the saver
// ends; one moved or resized is put back; a window raised above them is
// covered again. Every other screen of the display gets a black cover too.
// Through Xwayland the compositor's window manager places the saver window,
// and only the override-redirect covers are put back and mapped again.
class SaverWindow final : public PosixSaverWindow {
 public:
  SaverWindow(X11Connection& connection, GlyphSource& glyphs, Pacing pacing = {});
  ~SaverWindow() override;
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  void ShowWindow() override;
  void RefreshWindow() override;
  void HideWindow() override;
  void SetPointerVisible(bool visible) override;
  void SetScreenSaverActive(bool active) override;

 private:
  struct Cover {
    PixelRect area;
    xcb_window_t window;
  };

  void Handle(const xcb_generic_event_t& event);
  void FollowMonitors();
  void GrabInput();
  void RequestGrabs();
  std::vector<KeptWindow> KeptWindows() const;
  void Restore(xcb_window_t window);
  void FollowStacking();
  void AwaitFocus();
  void ShowChanged();
  void ShowArea(const PixelRect& deviceArea);
  bool PictureMayShow() const;
  void PointerReport(std::uint16_t state, PointerPosition at, bool moved);
  void PassMotion(std::uint16_t state, PointerPosition at);
  void NoteRouting();
  xcb_cursor_t PointerCursor() const;
  SaverParts& Parts() override { return parts_; }

  X11Connection& x_;
  // Xwayland under a compositor: its keys come to X only while the compositor
  // gives Xwayland the keyboard focus, which an override-redirect window never
  // gets. The saver window is then a managed full-screen one, and counts as
  // up only once the window manager has focused it. Known by the server's own
  // extension, or, for a server that does not name itself, by a compositor in
  // WAYLAND_DISPLAY that the X path was taken beside.
  bool throughWayland_;
  MonitorWatch monitors_;
  MonitorPlan plan_;
  double scale_;
  X11Events events_;
  DeviceMotion deviceMotion_;
  // Through Xwayland the compositor sends input to the saver only once it has
  // drawn the window and found it under the pointer: the first pointer report
  // after the focus tells so. A plain X server sends it from the map on.
  PointerReports reports_;
  SaverParts parts_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::unique_ptr<X11Picture> picture_;
  std::vector<Cover> covers_;
  ScreenCovers screens_{x_};
  xcb_cursor_t invisible_ = XCB_CURSOR_NONE;
  bool pointerVisible_ = true;
  bool keyboardGrabbed_ = false;
  bool pointerGrabbed_ = false;
  bool monitorsChanged_ = false;
  // Another client changed the stacking on a screen of ours.
  bool stackChanged_ = false;
  // The saver unmapped its windows itself, on its way out.
  bool hidden_ = false;
  bool focused_ = false;
  bool pointerSinceFocus_ = false;
  // The time of the latest device move: a pointer report of that time is a
  // move.
  std::optional<xcb_timestamp_t> deviceMoveTime_;
  xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
  // The server's time at the window's latest property change.
  xcb_timestamp_t serverTime_ = XCB_CURRENT_TIME;
  // Until then the keyboard grab is tried again; past it the saver gives up.
  X11Events::Clock::time_point keyboardDeadline_{};
  X11Events::Clock::time_point focusDeadline_{};
  X11Events::Clock::time_point pictureDeadline_{};
};
