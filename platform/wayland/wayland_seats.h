#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "shell/key_input.h"

// Where the program's surfaces send what keyboards and pointers do. Surfaces
// are the ones the event came for; positions are in their logical pixels; keys
// are evdev key codes, as Wayland reports them (linux/input-event-codes.h),
// with their symbol under the keyboard's key map (XKB_KEY_NoSymbol where the
// compositor gave none that compiles) and the modifiers of every keyboard.
// The seat a button event came from and its serial, which a request made in
// answer (xdg_toplevel.move) must quote.
struct ButtonOrigin {
  wl_seat* seat = nullptr;
  std::uint32_t serial = 0;
};

class InputSink {
 public:
  virtual ~InputSink() = default;
  // Only presses: a key held as the surface gains the keyboard is no press.
  virtual void KeyPressed(wl_surface* surface, std::uint32_t key, std::uint32_t keysym, KeyModifiers modifiers) = 0;
  // The surface now has this keyboard's focus: its keys come here.
  virtual void KeyboardEntered(wl_surface* /*surface*/) {}
  virtual void PointerEntered(wl_surface* surface, double x, double y) = 0;
  virtual void PointerMoved(wl_surface* surface, double x, double y) = 0;
  virtual void PointerButton(wl_surface* surface, std::uint32_t button, bool pressed, double x, double y,
                             ButtonOrigin origin) = 0;
};

// The seats' keyboards and pointers, as the compositor adds and takes them
// away, passed on to one sink; the connection hands each seat over from the
// registry. Each keyboard reads its key map and modifiers through
// libxkbcommon; one whose map cannot be read still reports its key presses,
// since any key ends the saver.
class WaylandSeats {
 public:
  WaylandSeats();
  ~WaylandSeats();
  WaylandSeats(const WaylandSeats&) = delete;
  WaylandSeats& operator=(const WaylandSeats&) = delete;

  void Add(wl_registry* registry, std::uint32_t name, std::uint32_t version);
  // False when the registry name is no seat's.
  bool Remove(std::uint32_t name);
  // Every seat goes, while the connection they came on is still there.
  void Clear();

  void SetInputSink(InputSink* sink) { sink_ = sink; }
  void HidePointer(bool hide);
  KeyModifiers Modifiers() const;

 private:
  struct Seat;

  void Capabilities(Seat& seat, std::uint32_t capabilities);
  static void TakeKeymap(Seat& seat, std::uint32_t format, int fd, std::uint32_t size);
  static void DropDevices(Seat& seat, bool keyboard, bool pointer);

  static const wl_seat_listener kSeatListener;
  static const wl_keyboard_listener kKeyboardListener;
  static const wl_pointer_listener kPointerListener;

  std::vector<std::unique_ptr<Seat>> seats_;
  InputSink* sink_ = nullptr;
  bool pointerHidden_ = false;
};

// One line on stderr for a listener that failed; what is null when unknown.
void ReportFailedHandling(const char* what) noexcept;

// Runs a call made from inside a listener: an exception must not unwind into
// libwayland's C code. One that fails is reported, and the events after it
// are still served.
template <typename Call>
void RunGuarded(const Call& call) noexcept {
  try {
    call();
  } catch (const std::exception& e) {
    ReportFailedHandling(e.what());
  } catch (...) {
    ReportFailedHandling(nullptr);
  }
}
