#include "platform/x11/x11_host_window.h"

#include <cstdio>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_picture.h"
#include "platform/x11/x11_replies.h"

X11HostWindow::X11HostWindow(std::unique_ptr<X11Picture> picture) : picture_(std::move(picture)) {}

X11HostWindow::~X11HostWindow() = default;

std::unique_ptr<X11HostWindow> X11HostWindow::Open(X11Connection& connection, bool rootWindow, xcb_window_t window,
                                                   std::string& error) {
  if (rootWindow) window = connection.Root();
  xcb_connection_t* c = connection.Get();
  std::unique_ptr<X11Picture> picture = X11Picture::ForWindow(c, window, error);
  if (!picture) {
    connection.EndIfBroken();
    return nullptr;
  }
  // Size changes, exposures and the window's end only: input stays with the
  // host, and a second client may not select button presses on a window anyway.
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &events);
  // A resize between the picture's look at the window and this selection
  // sends us no event: the size is asked again, now that every later one does.
  const XReply<xcb_get_geometry_reply_t> geometry(c, xcb_get_geometry(c, window));
  if (geometry) picture->SetSize(geometry->width, geometry->height);
  xcb_flush(c);
  return std::unique_ptr<X11HostWindow>(new X11HostWindow(std::move(picture)));
}

bool X11HostWindow::CanShowPicture() const { return Width() > 1 && Height() > 1; }

int X11HostWindow::Width() const { return picture_->Width(); }

int X11HostWindow::Height() const { return picture_->Height(); }

X11HostWindow::Change X11HostWindow::Handle(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case 0: {
      // Drawing into a window that went away fails without an answer; the
      // error comes back as an event.
      const auto& failure = reinterpret_cast<const xcb_generic_error_t&>(event);
      if (failure.error_code == XCB_WINDOW || failure.error_code == XCB_DRAWABLE ||
          failure.error_code == XCB_G_CONTEXT) {
        return Change::Gone;
      }
      std::fprintf(stderr, "velmoraq: X error %u on request %u, going on\n", failure.error_code, failure.major_code);
      return Change::None;
    }
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configure.window != picture_->Window() ||
          (configure.width == picture_->Width() && configure.height == picture_->Height())) {
        return Change::None;
      }
      picture_->SetSize(configure.width, configure.height);
      return Change::Resized;
    }
    case XCB_EXPOSE:
      return Change::Exposed;
    case XCB_DESTROY_NOTIFY:
      return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window == picture_->Window() ? Change::Gone
                                                                                                     : Change::None;
    default:
      return Change::None;
  }
}
