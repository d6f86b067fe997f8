#include "platform/x11/saver_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/posix/end_program.h"
#include "platform/posix/environment.h"
#include "platform/posix/screensaver_setting.h"
#include "platform/x11/event_pump.h"
#include "platform/x11/screen_density.h"
#include "platform/x11/window_making.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_picture.h"
#include "platform/x11/x11_replies.h"
#include "shell/key_input.h"

namespace {

// Another program may hold the keyboard or pointer for a moment (an open menu).
constexpr std::chrono::milliseconds kGrabRetry{50};
// A program that keeps the keyboard longer would get every key while the saver
// covers the screen, blind: past this the saver gives up, as the X saver
// daemons do. A menu lets go within a moment.
constexpr std::chrono::milliseconds kKeyboardPatience{2000};
// Through Xwayland the compositor decides whether keys come to X at all; a
// window manager that maps, fullscreens and focuses a new window takes a moment,
// longer on a loaded machine. Until then keys still go to the window beneath,
// so the saver does not wait for it long.
constexpr std::chrono::milliseconds kFocusPatience{5000};
// Through Xwayland the pointer shows over the saver until the compositor gives
// it to the saver's window, which then hides it: the board waits for that. A
// seat without a pointer never gives it, and gets its board after this.
constexpr std::chrono::milliseconds kPointerPatience{3000};

constexpr std::uint32_t kInputEvents =
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
constexpr std::uint16_t kGrabbedPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;

// Mod1 is Alt on every key map a desktop sets up.
KeyModifiers ModifiersOf(std::uint16_t state) {
  return {(state & XCB_MOD_MASK_SHIFT) != 0, (state & XCB_MOD_MASK_CONTROL) != 0, (state & XCB_MOD_MASK_1) != 0};
}

// Left, right and middle, in that bit order.
std::int16_t ButtonState(std::uint16_t state) {
  return static_cast<std::int16_t>((state & XCB_BUTTON_MASK_1 ? 1 : 0) | (state & XCB_BUTTON_MASK_3 ? 2 : 0) |
                                   (state & XCB_BUTTON_MASK_2 ? 4 : 0));
}

// Buttons 4 to 7 are the wheel's turns, which no desktop takes for a click.
bool IsWheel(xcb_button_t button) { return button >= 4 && button <= 7; }

// Whether the window lies where it is kept, as the server made it: at least
// one pixel each way, and no border.
bool LiesOver(const xcb_configure_notify_event_t& configure, const PixelRect& area) {
  return configure.x == area.left && configure.y == area.top && configure.width == std::max(area.Width(), 1) &&
         configure.height == std::max(area.Height(), 1) && configure.border_width == 0;
}

}  // namespace

SaverWindow::SaverWindow(X11Connection& connection, GlyphSource& glyphs, Pacing pacing)
    : x_(connection),
      throughWayland_(connection.IsXwayland() || IsNamed(std::getenv("WAYLAND_DISPLAY"))),
      monitors_(connection),
      plan_(monitors_.Query()),
      scale_(ScreenScale(connection.Get(), connection.Root())),
      events_(connection, [this](const xcb_generic_event_t& event) { Handle(event); }),
      deviceMotion_(connection),
      reports_(!throughWayland_),
      parts_(
          *this, glyphs, SurfaceForWindow(plan_.primary.Width(), plan_.primary.Height(), scale_),
          [this] { ShowChanged(); },
          [this](const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                 std::function<std::uint64_t()> drawingCount) {
            return std::make_unique<X11EventPump>(stopFlag, events_, std::move(beforeDispatch),
                                                  std::move(drawingCount));
          },
          pacing) {
  // The window is sent only what changed between two of its pictures.
  parts_.surface.KeepChanges();
  events_.AfterEachDispatch([this] {
    if (monitorsChanged_) FollowMonitors();
    if (stackChanged_) FollowStacking();
  });
}

SaverWindow::~SaverWindow() {
  xcb_connection_t* c = x_.Get();
  picture_.reset();
  for (const Cover& cover : covers_) xcb_destroy_window(c, cover.window);
  if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c, window_);
  if (invisible_ != XCB_CURSOR_NONE) xcb_free_cursor(c, invisible_);
  xcb_flush(c);
}

void SaverWindow::ShowWindow() {
  xcb_connection_t* c = x_.Get();
  invisible_ = MakeInvisibleCursor(x_);
  // The title is the one the desktop knows the window by. Through Xwayland the
  // window's property changes tell the server's time, which the request for
  // the focus carries.
  window_ = MakeSaverWindow(x_, plan_.primary, throughWayland_,
                            kInputEvents | (throughWayland_ ? std::uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE} : 0u),
                            PointerCursor(), "Form1");
  if (throughWayland_) {
    activeWindow_ = x_.Atom("_NET_ACTIVE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window_, x_.Atom("_VELMORAQ_TIME_STAMP"), XCB_ATOM_STRING, 8, 0,
                        nullptr);
  }
  std::string error;
  picture_ = X11Picture::ForWindow(c, window_, error);
  if (!picture_) std::fprintf(stderr, "velmoraq: %s; the saver shows black only\n", error.c_str());
  monitors_.Watch();
  deviceMotion_.Watch();
  xcb_map_window(c, window_);
  FollowMonitors();
  if (!throughWayland_) {
    HearRestacking(x_, x_.Root());
    screens_.Show(kInputEvents, PointerCursor());
  }
  parts_.stats.WindowShown();
  // The window is viewable once the server has carried out the map above, and
  // only a viewable window can take the grabs.
  keyboardDeadline_ = X11Events::Clock::now() + kKeyboardPatience;
  focusDeadline_ = X11Events::Clock::now() + kFocusPatience;
  pictureDeadline_ = X11Events::Clock::now() + kPointerPatience;
  GrabInput();
  // An X server reports no motion as a window appears under a resting
  // pointer: its idea of the pointer is the place a move starts from. Through
  // Xwayland that idea is right only once the compositor has handed it the
  // pointer.
  const XReply<xcb_query_pointer_reply_t> pointer(c, xcb_query_pointer(c, x_.Root()));
  if (pointer && pointer->same_screen) {
    const PointerReports::Passed passed = reports_.Rests({pointer->root_x, pointer->root_y});
    for (int i = 0; i < passed.count; ++i) PassMotion(0, passed.at[i]);
  }
}

void SaverWindow::RefreshWindow() {
  parts_.tracked.TakeChangedArea();
  parts_.surface.TakeChanges();
  ShowArea({0, 0, plan_.primary.Width(), plan_.primary.Height()});
}

void SaverWindow::HideWindow() {
  hidden_ = true;
  xcb_connection_t* c = x_.Get();
  screens_.Hide();
  for (const Cover& cover : covers_) xcb_unmap_window(c, cover.window);
  xcb_unmap_window(c, window_);
  xcb_flush(c);
}

void SaverWindow::SetPointerVisible(bool visible) {
  pointerVisible_ = visible;
  xcb_connection_t* c = x_.Get();
  const std::uint32_t cursor = PointerCursor();
  xcb_change_window_attributes(c, window_, XCB_CW_CURSOR, &cursor);
  for (const Cover& cover : covers_) xcb_change_window_attributes(c, cover.window, XCB_CW_CURSOR, &cursor);
  screens_.SetCursor(cursor);
  // While the pointer is grabbed, the grab's cursor shows wherever it is.
  if (pointerGrabbed_) xcb_change_active_pointer_grab(c, cursor, XCB_CURRENT_TIME, kGrabbedPointerEvents);
  xcb_flush(c);
}

void SaverWindow::SetScreenSaverActive(bool active) { ::SetScreenSaverActive(active); }

xcb_cursor_t SaverWindow::PointerCursor() const { return pointerVisible_ ? xcb_cursor_t{XCB_CURSOR_NONE} : invisible_; }

void SaverWindow::FollowMonitors() {
  monitorsChanged_ = false;
  plan_ = monitors_.Query();
  xcb_connection_t* c = x_.Get();
  const PixelRect& primary = plan_.primary;
  const std::uint32_t geometry[] = {static_cast<std::uint32_t>(primary.left), static_cast<std::uint32_t>(primary.top),
                                    static_cast<std::uint32_t>(std::max(primary.Width(), 1)),
                                    static_cast<std::uint32_t>(std::max(primary.Height(), 1))};
  xcb_configure_window(c, window_,
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       geometry);
  if (picture_) picture_->SetSize(primary.Width(), primary.Height());
  parts_.surface.RequestSize(SurfaceForWindow(primary.Width(), primary.Height(), scale_));

  // A cover stays while its monitor does, so a change elsewhere does not blink
  // it; new covers come before old ones go, so no monitor shows the desktop in
  // between.
  std::vector<Cover> covers;
  for (const PixelRect& area : plan_.covers) {
    const auto kept =
        std::find_if(covers_.begin(), covers_.end(), [&](const Cover& cover) { return cover.area == area; });
    if (kept != covers_.end()) {
      covers.push_back(*kept);
      covers_.erase(kept);
    } else {
      covers.push_back({area, MakeSaverWindow(x_, area, false, kInputEvents, PointerCursor())});
      xcb_map_window(c, covers.back().window);
    }
  }
  for (const Cover& gone : covers_) xcb_destroy_window(c, gone.window);
  covers_ = std::move(covers);

  // Above everything else, the saver window above its covers.
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  for (const Cover& cover : covers_) xcb_configure_window(c, cover.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(c);
}

void SaverWindow::GrabInput() {
  RequestGrabs();
  if (!keyboardGrabbed_ && X11Events::Clock::now() >= keyboardDeadline_) {
    EndWithMessage("another program holds the keyboard: the saver cannot take it, so it does not cover the screen", 1);
  }
  if (throughWayland_ && !focused_) AwaitFocus();
  if (throughWayland_) {
    NoteRouting();
  } else if (keyboardGrabbed_ && pointerGrabbed_) {
    parts_.stats.HoldsInput();
  }
  // Without the pointer the saver still ends on a key: it goes on trying.
  if (!keyboardGrabbed_ || !pointerGrabbed_ || (throughWayland_ && !focused_)) {
    events_.SetTimer(X11Events::Clock::now() + kGrabRetry, [this] { GrabInput(); });
  }
}

void SaverWindow::RequestGrabs() {
  xcb_connection_t* c = x_.Get();
  // Not owner events: every key and pointer event goes to the saver window,
  // whichever of our windows the pointer is over.
  xcb_grab_keyboard_cookie_t keyboard{};
  xcb_grab_pointer_cookie_t pointer{};
  if (!keyboardGrabbed_) {
    keyboard = xcb_grab_keyboard(c, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  }
  if (!pointerGrabbed_) {
    pointer = xcb_grab_pointer(c, 0, window_, kGrabbedPointerEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                               XCB_WINDOW_NONE, PointerCursor(), XCB_CURRENT_TIME);
  }
  if (!keyboardGrabbed_) {
    const XReply<xcb_grab_keyboard_reply_t> reply(c, keyboard);
    if (!reply) x_.EndIfBroken();
    keyboardGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
  // Through Xwayland the window manager maps and focuses the window, which
  // takes it seconds on a loaded machine, and the grab fails until it has:
  // the wait for the focus bounds that, and the keyboard's patience starts
  // with the focus.
  if (throughWayland_ && !focused_) keyboardDeadline_ = X11Events::Clock::now() + kKeyboardPatience;
  if (!pointerGrabbed_) {
    const XReply<xcb_grab_pointer_reply_t> reply(c, pointer);
    if (!reply) x_.EndIfBroken();
    pointerGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
}

std::vector<KeptWindow> SaverWindow::KeptWindows() const {
  // In the order they are raised: the saver window last, above its covers.
  std::vector<KeptWindow> kept;
  for (const Cover& cover : covers_) kept.push_back({cover.window, x_.Root(), cover.area});
  kept.insert(kept.end(), screens_.List().begin(), screens_.List().end());
  // Through Xwayland the saver window is the window manager's to place.
  if (!throughWayland_ && window_ != XCB_WINDOW_NONE) kept.push_back({window_, x_.Root(), plan_.primary});
  return kept;
}

void SaverWindow::Restore(xcb_window_t window) {
  xcb_connection_t* c = x_.Get();
  xcb_map_window(c, window);
  stackChanged_ = true;
  if (window != window_) {
    xcb_flush(c);
    return;
  }
  // The server dropped both grabs with the window, and from then on keys and
  // clicks go to the window beneath: they are taken back at once, or the
  // saver ends. Retrying, as at the start, would leave the screen covered
  // while the input goes elsewhere.
  keyboardGrabbed_ = false;
  pointerGrabbed_ = false;
  RequestGrabs();
  if (!keyboardGrabbed_ || !pointerGrabbed_) Unload();
}

void SaverWindow::FollowStacking() {
  stackChanged_ = false;
  if (throughWayland_ || hidden_) return;
  const std::vector<KeptWindow> kept = KeptWindows();
  KeepOnTop(x_, x_.Root(), kept);
  for (const KeptWindow& screen : screens_.List()) KeepOnTop(x_, screen.root, kept);
}

void SaverWindow::AwaitFocus() {
  xcb_connection_t* c = x_.Get();
  const XReply<xcb_get_input_focus_reply_t> reply(c, xcb_get_input_focus(c));
  if (!reply) x_.EndIfBroken();
  // Only the window manager gives the X focus to the saver's window, and it does
  // so together with the compositor's keyboard focus.
  focused_ = reply && reply->focus == window_;
  if (focused_) return;
  if (X11Events::Clock::now() >= focusDeadline_) {
    EndWithMessage(
        "the compositor does not give the saver the keyboard focus, so keys would reach the window beneath: it does "
        "not cover the screen",
        1);
  }
  if (serverTime_ == XCB_CURRENT_TIME) return;
  // Asked again until it holds: a window manager ignores the request for a
  // window it has not taken in yet. Source 2, as a pager asks, is obeyed
  // without the checks that keep a new window from taking the focus.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = activeWindow_;
  message.data.data32[0] = 2;
  message.data.data32[1] = serverTime_;
  xcb_send_event(c, 0, x_.Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

void SaverWindow::ShowChanged() {
  // What is drawn meanwhile adds up, to be shown at once. A move that
  // changed no pixel sends nothing.
  if (!PictureMayShow()) return;
  const std::vector<PixelRect>& changes = parts_.surface.TakeChanges();
  if (changes.empty()) return;
  if (picture_) {
    picture_->ShowAreas(parts_.surface, changes, parts_.surface.ToDevice(parts_.tracked.DrawnArea()));
    picture_->Flush();
  }
  parts_.stats.FramePosted();
  parts_.stats.FrameShown();
}

bool SaverWindow::PictureMayShow() const { return reports_.Routed() || X11Events::Clock::now() >= pictureDeadline_; }

void SaverWindow::ShowArea(const PixelRect& deviceArea) {
  if (!picture_) return;
  picture_->ShowArea(parts_.surface, deviceArea, parts_.surface.ToDevice(parts_.tracked.DrawnArea()));
  picture_->Flush();
}

void SaverWindow::PointerReport(std::uint16_t state, PointerPosition at, bool moved) {
  parts_.stats.PointerSeen();
  if (focused_) pointerSinceFocus_ = true;
  NoteRouting();
  const PointerReports::Passed passed = reports_.Report(at, moved);
  for (int i = 0; i < passed.count; ++i) PassMotion(state, passed.at[i]);
}

void SaverWindow::PassMotion(std::uint16_t state, PointerPosition at) {
  // Wherever the pointer is, over a cover too, the position is the saver
  // window's, as if the window reached over every monitor.
  parts_.session->Form_MouseMove(ButtonState(state), ShiftState(ModifiersOf(state)),
                                 static_cast<float>(at.x - plan_.primary.left),
                                 static_cast<float>(at.y - plan_.primary.top));
}

void SaverWindow::NoteRouting() {
  if (reports_.Routed() || !focused_ || !pointerSinceFocus_ || !keyboardGrabbed_ || !pointerGrabbed_) return;
  reports_.Route();
  parts_.stats.HoldsInput();
}

void SaverWindow::Handle(const xcb_generic_event_t& event) {
  const unsigned type = event.response_type & 0x7Fu;
  switch (type) {
    case 0: {
      const auto& error = reinterpret_cast<const xcb_generic_error_t&>(event);
      std::fprintf(stderr, "velmoraq: X error %u on request %u, going on\n", error.error_code, error.major_code);
      return;
    }
    case XCB_KEY_PRESS: {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      parts_.session->Form_KeyDown(key.detail, ShiftState(ModifiersOf(key.state)));
      return;
    }
    case XCB_BUTTON_PRESS: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      if (!IsWheel(button.detail)) parts_.session->Form_Click();
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      PointerReport(motion.state, {motion.root_x, motion.root_y}, deviceMoveTime_ == motion.time);
      return;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (property.window == window_) serverTime_ = property.time;
      return;
    }
    case XCB_FOCUS_IN: {
      const auto& focus = reinterpret_cast<const xcb_focus_in_event_t&>(event);
      if (focus.event == window_ && focus.detail != XCB_NOTIFY_DETAIL_POINTER &&
          (focus.mode == XCB_NOTIFY_MODE_NORMAL || focus.mode == XCB_NOTIFY_MODE_WHILE_GRABBED)) {
        focused_ = true;
        NoteRouting();
      }
      return;
    }
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      if (expose.window == window_ && PictureMayShow())
        ShowArea({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
      return;
    }
    case XCB_FOCUS_OUT: {
      // Once the focus leaves the saver, keys go elsewhere: the compositor has
      // given them to another window, and the saver ends as on a key. Its own
      // grab moves no focus.
      const auto& focus = reinterpret_cast<const xcb_focus_out_event_t&>(event);
      const bool moved = focus.mode == XCB_NOTIFY_MODE_NORMAL || focus.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
      if (focused_ && focus.event == window_ && moved && focus.detail != XCB_NOTIFY_DETAIL_INFERIOR &&
          focus.detail != XCB_NOTIFY_DETAIL_POINTER) {
        Unload();
      }
      return;
    }
    case XCB_UNMAP_NOTIFY: {
      // The window's own report; the copy that a root's watch brings is left
      // to the stacking.
      const auto& unmap = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
      if (hidden_ || unmap.event != unmap.window) return;
      const std::vector<KeptWindow> kept = KeptWindows();
      if (std::any_of(kept.begin(), kept.end(), [&](const KeptWindow& k) { return k.window == unmap.window; })) {
        Restore(unmap.window);
      }
      return;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // Only a root's watch reports the configuring of another client's window:
      // the stacking may have changed there.
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configure.event != configure.window) {
        stackChanged_ = true;
        return;
      }
      // Our own placing agrees with the list; another client's does not.
      for (const KeptWindow& kept : KeptWindows()) {
        if (kept.window == configure.window && !LiesOver(configure, kept.area)) PutBack(x_, kept);
      }
      return;
    }
    case XCB_MAP_NOTIFY:
    case XCB_CIRCULATE_NOTIFY:
      // A window mapped comes on top of its siblings.
      stackChanged_ = true;
      return;
    case XCB_DESTROY_NOTIFY: {
      // Another client destroyed one of our windows (a cover the saver drops
      // itself is no longer listed): the window system closing the window.
      const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
      const std::vector<KeptWindow>& screens = screens_.List();
      if (gone == window_ ||
          std::any_of(covers_.begin(), covers_.end(), [gone](const Cover& c) { return c.window == gone; }) ||
          std::any_of(screens.begin(), screens.end(), [gone](const KeptWindow& k) { return k.window == gone; })) {
        Unload();
      }
      return;
    }
    default:
      if (const std::optional<xcb_timestamp_t> moved = deviceMotion_.DeviceMove(event)) {
        deviceMoveTime_ = *moved;
        if (focused_) pointerSinceFocus_ = true;
        NoteRouting();
      } else if (monitors_.IsMonitorEvent(type)) {
        monitorsChanged_ = true;
      }
      return;
  }
}
