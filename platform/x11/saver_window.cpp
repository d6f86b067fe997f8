#include "platform/x11/saver_window.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/end_program.h"
#include "platform/posix/environment.h"
#include "platform/posix/screensaver_setting.h"
#include "platform/posix/termination_signals.h"
#include "platform/x11/event_pump.h"
#include "platform/x11/screen_density.h"
#include "platform/x11/window_owner.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_picture.h"
#include "platform/x11/x11_replies.h"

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

constexpr std::uint32_t kInputEvents =
    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;
constexpr std::uint16_t kGrabbedPointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_POINTER_MOTION;

// Shift, control and alt in the bit order of the session's handlers.
std::int16_t ShiftState(std::uint16_t state) {
  return static_cast<std::int16_t>((state & XCB_MOD_MASK_SHIFT ? 1 : 0) | (state & XCB_MOD_MASK_CONTROL ? 2 : 0) |
                                   (state & XCB_MOD_MASK_1 ? 4 : 0));
}

// Left, right and middle, in that bit order.
std::int16_t ButtonState(std::uint16_t state) {
  return static_cast<std::int16_t>((state & XCB_BUTTON_MASK_1 ? 1 : 0) | (state & XCB_BUTTON_MASK_3 ? 2 : 0) |
                                   (state & XCB_BUTTON_MASK_2 ? 4 : 0));
}

// Buttons 4 to 7 are the wheel's turns, which no desktop takes for a click.
bool IsWheel(xcb_button_t button) { return button >= 4 && button <= 7; }

// A cursor whose one pixel is transparent. Given to every window and to the
// pointer grab, it hides the pointer wherever it is; the user's own cursor is
// left as it was, so nothing needs restoring if the saver is killed.
xcb_cursor_t MakeInvisibleCursor(xcb_connection_t* c, xcb_window_t root) {
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, pixmap, root, 1, 1);
  // A new pixmap's contents are undefined: the mask must be cleared.
  const xcb_gcontext_t gc = xcb_generate_id(c);
  const std::uint32_t zero = 0;
  xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &zero);
  const xcb_rectangle_t all{0, 0, 1, 1};
  xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
  const xcb_cursor_t cursor = xcb_generate_id(c);
  xcb_create_cursor(c, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
  xcb_free_gc(c, gc);
  xcb_free_pixmap(c, pixmap);
  return cursor;
}

}  // namespace

SaverWindow::SaverWindow(X11Connection& connection, GlyphSource& glyphs, Pacing pacing)
    : x_(connection),
      throughWayland_(connection.IsXwayland() || IsNamed(std::getenv("WAYLAND_DISPLAY"))),
      monitors_(connection),
      plan_(monitors_.Query()),
      scale_(ScreenScale(connection.Get(), connection.Root())),
      events_(connection, [this](const xcb_generic_event_t& event) { Handle(event); }),
      parts_(
          *this, glyphs, SurfaceForWindow(plan_.primary.Width(), plan_.primary.Height(), scale_),
          [this] { ShowChanged(); },
          [this](const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                 std::function<std::uint64_t()> drawingCount) {
            return std::make_unique<X11EventPump>(stopFlag, events_, std::move(beforeDispatch),
                                                  std::move(drawingCount));
          },
          pacing) {
  events_.AfterEachDispatch([this] {
    if (monitorsChanged_) FollowMonitors();
  });
}

SaverWindow::~SaverWindow() {
  // Nothing is left to serve a signal with; from here on one ends the program.
  if (TerminationSignals* signals = TerminationSignals::Current()) signals->Serve({});
  xcb_connection_t* c = x_.Get();
  picture_.reset();
  for (const Cover& cover : covers_) xcb_destroy_window(c, cover.window);
  if (window_ != XCB_WINDOW_NONE) xcb_destroy_window(c, window_);
  if (invisible_ != XCB_CURSOR_NONE) xcb_free_cursor(c, invisible_);
  xcb_flush(c);
}

void SaverWindow::Run() {
  // From here on, a termination request restores the desktop like any other end.
  if (TerminationSignals* signals = TerminationSignals::Current()) signals->Serve([this](int) { Unload(); });
  parts_.session->Form_Load();
}

xcb_window_t SaverWindow::MakeWindow(const PixelRect& area, bool managed) {
  xcb_connection_t* c = x_.Get();
  const xcb_window_t window = xcb_generate_id(c);
  // The server paints the window black wherever it is shown or grows, before
  // the program gets round to it; the window manager leaves it alone unless it
  // must focus it. Its structure events tell when another client destroys it.
  const std::uint32_t values[] = {x_.Screen().black_pixel, managed ? 0u : 1u,
                                  kInputEvents | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      (managed ? std::uint32_t{XCB_EVENT_MASK_FOCUS_CHANGE} : 0u),
                                  PointerCursor()};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, x_.Root(), static_cast<std::int16_t>(area.left),
                    static_cast<std::int16_t>(area.top), static_cast<std::uint16_t>(std::max(area.Width(), 1)),
                    static_cast<std::uint16_t>(std::max(area.Height(), 1)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    x_.Screen().root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
  constexpr char kClass[] = "velmoraq\0Velmoraq";
  xcb_icccm_set_wm_class(c, window, sizeof kClass, kClass);
  SetWindowOwner(x_, window);
  return window;
}

void SaverWindow::ShowWindow() {
  xcb_connection_t* c = x_.Get();
  invisible_ = MakeInvisibleCursor(c, x_.Root());
  window_ = MakeWindow(plan_.primary, throughWayland_);
  if (throughWayland_) AskForFullScreen();
  // The title the desktop knows the window by; the window has no title bar.
  constexpr char kTitle[] = "Form1";
  xcb_icccm_set_wm_name(c, window_, XCB_ATOM_STRING, 8, sizeof kTitle - 1, kTitle);
  std::string error;
  picture_ = X11Picture::ForWindow(c, window_, error);
  if (!picture_) std::fprintf(stderr, "velmoraq: %s; the saver shows black only\n", error.c_str());
  monitors_.Watch();
  xcb_map_window(c, window_);
  FollowMonitors();
  // The window is viewable once the server has carried out the map above, and
  // only a viewable window can take the grabs.
  keyboardDeadline_ = X11Events::Clock::now() + kKeyboardPatience;
  focusDeadline_ = X11Events::Clock::now() + kFocusPatience;
  GrabInput();
}

void SaverWindow::RefreshWindow() {
  parts_.tracked.TakeChangedArea();
  ShowArea({0, 0, plan_.primary.Width(), plan_.primary.Height()});
}

void SaverWindow::HideWindow() {
  xcb_connection_t* c = x_.Get();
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
  // While the pointer is grabbed, the grab's cursor shows wherever it is.
  if (pointerGrabbed_) xcb_change_active_pointer_grab(c, cursor, XCB_CURRENT_TIME, kGrabbedPointerEvents);
  xcb_flush(c);
}

void SaverWindow::SetScreenSaverActive(bool active) { ::SetScreenSaverActive(active); }

void SaverWindow::EndProgram() {
  parts_.stats.ReportEnd();
  ::EndProgram();
}

xcb_cursor_t SaverWindow::PointerCursor() const { return pointerVisible_ ? xcb_cursor_t{XCB_CURSOR_NONE} : invisible_; }

void SaverWindow::Unload() {
  std::int16_t cancel = 0;
  parts_.session->Form_Unload(cancel);
}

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
  const SurfaceSize size = SurfaceForWindow(primary.Width(), primary.Height(), scale_);
  parts_.surface.RequestSize(size.widthPx, size.heightPx, size.scale);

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
      covers.push_back({area, MakeWindow(area, false)});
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
    const XReply<xcb_grab_keyboard_reply_t> reply(AwaitReply<xcb_grab_keyboard_reply_t>(c, keyboard));
    if (!reply) x_.EndIfBroken();
    keyboardGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
  if (!pointerGrabbed_) {
    const XReply<xcb_grab_pointer_reply_t> reply(AwaitReply<xcb_grab_pointer_reply_t>(c, pointer));
    if (!reply) x_.EndIfBroken();
    pointerGrabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
  if (!keyboardGrabbed_ && X11Events::Clock::now() >= keyboardDeadline_) {
    EndWithMessage("another program holds the keyboard: the saver cannot take it, so it does not cover the screen", 1);
  }
  if (throughWayland_ && !focused_) AwaitFocus();
  // Without the pointer the saver still ends on a key: it goes on trying.
  if (!keyboardGrabbed_ || !pointerGrabbed_ || (throughWayland_ && !focused_)) {
    events_.SetTimer(X11Events::Clock::now() + kGrabRetry, [this] { GrabInput(); });
  }
}

void SaverWindow::AskForFullScreen() {
  xcb_connection_t* c = x_.Get();
  const xcb_atom_t fullScreen = x_.Atom("_NET_WM_STATE_FULLSCREEN");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, x_.Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &fullScreen);
  // Focused by the window manager setting the input focus, not by asking it.
  xcb_icccm_wm_hints_t hints{};
  xcb_icccm_wm_hints_set_input(&hints, 1);
  xcb_icccm_set_wm_hints(c, window_, &hints);
  activeWindow_ = x_.Atom("_NET_ACTIVE_WINDOW");
}

void SaverWindow::AwaitFocus() {
  xcb_connection_t* c = x_.Get();
  const XReply<xcb_get_input_focus_reply_t> reply(AwaitReply<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus(c)));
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
  // Asked again until it holds: a window manager ignores the request for a
  // window it has not taken in yet. Source 2, as a pager asks, is obeyed
  // without the checks that keep a new window from taking the focus.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window_;
  message.type = activeWindow_;
  message.data.data32[0] = 2;
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, x_.Root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

void SaverWindow::ShowChanged() {
  const PixelRect area = parts_.tracked.TakeChangedArea();
  if (area.IsEmpty()) return;
  ShowArea(parts_.surface.ToDevice(area));
  parts_.stats.FramePosted();
  parts_.stats.FrameShown();
}

void SaverWindow::ShowArea(const PixelRect& deviceArea) {
  if (!picture_) return;
  picture_->ShowArea(parts_.surface, deviceArea, parts_.surface.ToDevice(parts_.tracked.DrawnArea()));
  picture_->Flush();
}

void SaverWindow::PointerMoved(std::uint16_t state, std::int16_t rootX, std::int16_t rootY) {
  // Wherever the pointer is, over a cover too, the position is the saver
  // window's, as if the window reached over every monitor.
  parts_.session->Form_MouseMove(ButtonState(state), ShiftState(state), static_cast<float>(rootX - plan_.primary.left),
                                 static_cast<float>(rootY - plan_.primary.top));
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
      parts_.session->Form_KeyDown(key.detail, ShiftState(key.state));
      return;
    }
    case XCB_BUTTON_PRESS: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      if (!IsWheel(button.detail)) parts_.session->Form_Click();
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      PointerMoved(motion.state, motion.root_x, motion.root_y);
      return;
    }
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      if (expose.window == window_) ShowArea({expose.x, expose.y, expose.x + expose.width, expose.y + expose.height});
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
    case XCB_DESTROY_NOTIFY: {
      // Another client destroyed one of our windows (a cover the saver drops
      // itself is no longer listed): the window system closing the window.
      const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
      if (gone == window_ ||
          std::any_of(covers_.begin(), covers_.end(), [gone](const Cover& c) { return c.window == gone; })) {
        Unload();
      }
      return;
    }
    default:
      if (monitors_.IsMonitorEvent(type)) monitorsChanged_ = true;
      return;
  }
}
