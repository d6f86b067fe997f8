#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

class X11Connection;

// Motion as the input devices report it (XInput 2's raw events), beside the
// pointer positions that core motion events carry. A core report only says
// where the pointer is: the server also sends one when a window appears under a
// resting pointer, and a compositor may merge several moves into one report or
// give Xwayland the pointer at a new place after moves it never passed on. A
// raw event comes only from a device that moved, so a report that follows one
// is a move, even when it is the first the window gets.
class DeviceMotion {
 public:
  // Nothing is heard until Watch; a server without XInput 2 never reports
  // device motion, and the saver then has only the core reports.
  explicit DeviceMotion(X11Connection& connection);

  // Device motion of every pointer on the screen is heard from here on,
  // whichever window has the pointer and whoever grabs it.
  void Watch();
  // The server time of a device's move of the pointer, when the event is one:
  // a raw motion event on x or y (wheels and other axes move nothing). The
  // pointer report that the move brings, if any, carries the same time.
  std::optional<xcb_timestamp_t> DeviceMove(const xcb_generic_event_t& event) const;

 private:
  X11Connection& connection_;
  bool present_ = false;
  std::uint8_t opcode_ = 0;
};
