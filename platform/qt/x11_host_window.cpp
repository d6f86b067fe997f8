#include "platform/qt/x11_host_window.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>

std::unique_ptr<X11HostWindow> X11HostWindow::Open(bool rootWindow, std::uint32_t window, std::string& error) {
  std::unique_ptr<X11HostWindow> host(new X11HostWindow);
  int screenNumber = 0;
  host->connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(host->connection_) != 0) {
    const char* display = std::getenv("DISPLAY");
    error = std::string("cannot open the X display ") + (display != nullptr ? display : "(DISPLAY is not set)");
    return nullptr;
  }
  xcb_connection_t* c = host->connection_;

  if (rootWindow) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    window = it.data->root;
  }
  host->picture_ = X11Picture::ForWindow(c, window, error);
  if (!host->picture_) return nullptr;

  // Size changes and exposures only: input stays with the host, and a second
  // client may not select button presses on a window anyway.
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
  xcb_flush(c);
  return host;
}

X11HostWindow::~X11HostWindow() {
  picture_.reset();
  if (connection_ != nullptr) xcb_disconnect(connection_);
}

int X11HostWindow::ConnectionFd() const { return xcb_get_file_descriptor(connection_); }

X11HostWindow::State X11HostWindow::ProcessPendingEvents(const std::function<void(int, int)>& resized,
                                                         const std::function<void()>& exposed) {
  bool exposure = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    const std::uint8_t type = event->response_type & 0x7F;
    State state = State::Fine;
    if (type == 0) {
      // Drawing into a window that went away fails without an answer; the
      // error comes back as an event.
      const auto* failure = reinterpret_cast<xcb_generic_error_t*>(event);
      if (failure->error_code == XCB_WINDOW || failure->error_code == XCB_DRAWABLE ||
          failure->error_code == XCB_G_CONTEXT) {
        state = State::WindowGone;
      } else {
        std::fprintf(stderr, "velmoraq: X error %u on request %u, going on\n", failure->error_code,
                     failure->major_code);
      }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (configure->window == picture_->Window() &&
          (configure->width != picture_->Width() || configure->height != picture_->Height())) {
        picture_->SetSize(configure->width, configure->height);
        resized(configure->width, configure->height);
      }
    } else if (type == XCB_EXPOSE) {
      exposure = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == picture_->Window()) state = State::WindowGone;
    }
    std::free(event);
    if (state != State::Fine) return state;
  }
  if (xcb_connection_has_error(connection_) != 0) return State::ConnectionLost;
  // One repaint answers a whole run of exposures.
  if (exposure) exposed();
  return State::Fine;
}
