#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <memory>

class DrawnDialog;
class X11Connection;
class X11Picture;

// A drawn dialog (the settings dialog, the message box) as a top-level X window
// that the window manager frames and places: its title, a fixed size, a close
// button but no minimise or maximise, a dialog's window type, modal when it is
// a box the program waits on. Keys, the primary button and the close button
// reach the dialog; its picture is shown on every exposure and after every
// change.
class DialogWindow {
 public:
  enum class Modality : std::uint8_t { Modeless, Modal };

  DialogWindow(X11Connection& connection, DrawnDialog& dialog, Modality modality);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  void Show();
  void Hide();
  // Takes the events of this window; ignores the rest.
  void Handle(const xcb_generic_event_t& event);

 private:
  void Repaint();
  void Answer(bool changed);

  X11Connection& x_;
  DrawnDialog& dialog_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::unique_ptr<X11Picture> picture_;
  xcb_key_symbols_t* keySymbols_;
  xcb_atom_t protocols_;
  xcb_atom_t deleteWindow_;
};
