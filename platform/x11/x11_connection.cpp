#include "platform/x11/x11_connection.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/posix/end_program.h"
#include "platform/x11/x11_replies.h"
#include "shell/shown_text.h"

namespace {

std::string WhyNoConnection(int error, int screenNumber) {
  const char* name = std::getenv("DISPLAY");
  // Whatever the environment holds: cut and made harmless for a terminal.
  const std::string display = Quoted(name != nullptr ? name : "");
  switch (error) {
    case XCB_CONN_CLOSED_PARSE_ERR:
      return name == nullptr || *name == '\0' ? "no X display to show on: DISPLAY is not set"
                                              : "DISPLAY names no X display: " + display;
    case XCB_CONN_CLOSED_INVALID_SCREEN:
      return "the X display " + display + " has no screen " + std::to_string(screenNumber);
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
    case XCB_CONN_CLOSED_FDPASSING_FAILED:
      return "cannot talk to the X display " + display + " (xcb error " + std::to_string(error) + ")";
    default:
      // A server that is not there and one that refuses us look alike to xcb.
      return "cannot open the X display " + display + ": no server there, or it refused the connection";
  }
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::Open(std::string& error) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (const int failure = xcb_connection_has_error(c); failure != 0) {
    error = WhyNoConnection(failure, screenNumber);
    xcb_disconnect(c);
    return nullptr;
  }
  // xcb writes with plain writev: once the server is gone, a write would end
  // the process by SIGPIPE before the connection could report what happened.
  std::signal(SIGPIPE, SIG_IGN);

  // Debian's xcb already refuses a screen the server lacks; an xcb that does
  // not would otherwise leave us past the end of the screen list.
  const xcb_screen_t* screen = ScreenOfNumber(*xcb_get_setup(c), screenNumber);
  if (screen == nullptr) {
    error = WhyNoConnection(XCB_CONN_CLOSED_INVALID_SCREEN, screenNumber);
    xcb_disconnect(c);
    return nullptr;
  }
  std::unique_ptr<X11Connection> connection(new X11Connection);
  connection->connection_ = c;
  connection->screen_ = screen;
  return connection;
}

X11Connection::~X11Connection() {
  DropHeldEvents(connection_);
  xcb_disconnect(connection_);
}

xcb_atom_t X11Connection::Atom(const char* name) const {
  const XReply<xcb_intern_atom_reply_t> reply(
      connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
  if (!reply) {
    EndIfBroken();
    return XCB_ATOM_NONE;
  }
  return reply->atom;
}

bool X11Connection::IsXwayland() const {
  constexpr char kName[] = "XWAYLAND";
  const XReply<xcb_query_extension_reply_t> reply(connection_,
                                                  xcb_query_extension(connection_, sizeof kName - 1, kName));
  if (!reply) EndIfBroken();
  return reply && reply->present != 0;
}

void X11Connection::EndIfBroken() const {
  if (xcb_connection_has_error(connection_) != 0) EndOnLostConnection();
}

const xcb_screen_t* ScreenOfNumber(const xcb_setup_t& setup, int number) {
  if (number < 0) return nullptr;
  auto it = xcb_setup_roots_iterator(&setup);
  for (int i = 0; i < number && it.rem > 0; ++i) xcb_screen_next(&it);
  return it.rem > 0 ? it.data : nullptr;
}

void EndOnLostConnection() { EndWithMessage("the connection to the X server broke", 1); }
