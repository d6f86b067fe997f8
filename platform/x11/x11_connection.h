#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <string>

// The program's connection to the X server, and what every window of it needs:
// the screen, atoms by name, and the one way a broken connection ends the
// program. Talk to X over it is kept by concern, one file each, as raw xcb
// calls there: this one (connecting, atoms, which server it is),
// x11_replies (every wait for an answer), x11_events (events and the one
// wait for them), window_making (making the program's windows), x11_picture
// (drawing), monitors (RandR), screen_density (resources) and kept_windows
// (the saver's windows held in place, the other screens' covers). Beyond those,
// only a window's own file asks the server about its window: saver_window
// (mapping, placing and stacking, grabs, the pointer's cursor, focus),
// dialog_window (mapping, focus, its keys) and x11_host_window (which events
// of the host's window to hear). Start-up and hosted mode see windows and
// plain rectangles.
class X11Connection {
 public:
  // The display in DISPLAY, and its screen. Null, with a one-line reason in
  // error, when there is no display to connect to, it refuses us (the reason
  // it gives is in the line), descriptors run short, or it has not finished
  // the connection set-up within 10 s. After a null the program must end: a
  // server that never answered still holds a thread of the program.
  static std::unique_ptr<X11Connection> Open(std::string& error);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* Get() const { return connection_; }
  const xcb_screen_t& Screen() const { return *screen_; }
  xcb_window_t Root() const { return screen_->root; }
  // Sends what is queued, as before the program ends.
  void Flush() const { xcb_flush(connection_); }
  // Readable when the server has sent something.
  int Fd() const { return xcb_get_file_descriptor(connection_); }

  // The atom of that name, made when the server has none yet; XCB_ATOM_NONE
  // when the server does not answer. Asks the server and waits (see
  // AwaitReply, the one way the program waits for an answer).
  xcb_atom_t Atom(const char* name) const;

  // Whether the server is Xwayland, a Wayland compositor's X server (it names
  // itself by an extension): its windows get keys only while the compositor
  // gives Xwayland the keyboard focus, whatever X grabs say. Asks and waits.
  bool IsXwayland() const;

  // A request whose reply came back null either failed on its own or found the
  // connection gone; in the second case the program ends here.
  void EndIfBroken() const;

 private:
  X11Connection() = default;

  xcb_connection_t* connection_ = nullptr;
  const xcb_screen_t* screen_ = nullptr;
};

// Screen `number` of the server, counted from 0; null when the server has no
// such screen, as DISPLAY may name one (":0.5" on a server with one screen).
const xcb_screen_t* ScreenOfNumber(const xcb_setup_t& setup, int number);

// One line on stderr, status 1: the server that held our windows and grabs is
// gone, so nothing is left to restore.
[[noreturn]] void EndOnLostConnection();
