#include "platform/x11/dialog_window.h"

#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/x11/window_making.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_picture.h"
#include "shell/dialog_look.h"
#include "shell/drawn_dialogs.h"
#include "shell/key_input.h"

namespace {

constexpr std::uint32_t Rgb(Colour colour) {
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// What a colormap without red, green and blue fields (an 8-bit PseudoColor
// screen) is asked for: the dialog's own greys, and greys between its text
// and its face for the glyphs' smoothed edges, so the text stays legible.
constexpr std::array<std::uint32_t, 10> kPalette = {Rgb(dialog_look::kFace),
                                                    Rgb(dialog_look::kText),
                                                    Rgb(dialog_look::kHighlight),
                                                    Rgb(dialog_look::kLight),
                                                    Rgb(dialog_look::kShadow),
                                                    Rgb(dialog_look::kDarkShadow),
                                                    0x303030,
                                                    0x606060,
                                                    0x909090,
                                                    0xC0C0C0};

}  // namespace

DialogWindow::DialogWindow(X11Connection& connection, DrawnDialog& dialog, Modality modality)
    : x_(connection),
      dialog_(dialog),
      keySymbols_(xcb_key_symbols_alloc(connection.Get())),
      protocols_(connection.Atom("WM_PROTOCOLS")),
      deleteWindow_(connection.Atom("WM_DELETE_WINDOW")) {
  constexpr std::uint32_t kEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_1_MOTION;
  window_ = MakeDialogWindow(x_, dialog_.DeviceWidth(), dialog_.DeviceHeight(), dialog_.Title(),
                             modality == Modality::Modal, kEvents, protocols_, deleteWindow_);
  std::string error;
  picture_ = X11Picture::ForWindow(x_.Get(), window_, error, X11Picture::SharedMemory::IfOffered, kPalette);
  if (!picture_) std::fprintf(stderr, "velmoraq: %s; the dialog shows blank\n", error.c_str());
}

DialogWindow::~DialogWindow() {
  picture_.reset();
  if (keySymbols_ != nullptr) xcb_key_symbols_free(keySymbols_);
  xcb_destroy_window(x_.Get(), window_);
  xcb_flush(x_.Get());
}

void DialogWindow::Show() {
  xcb_map_window(x_.Get(), window_);
  xcb_flush(x_.Get());
}

void DialogWindow::Hide() {
  xcb_unmap_window(x_.Get(), window_);
  xcb_flush(x_.Get());
}

void DialogWindow::Repaint() {
  if (!picture_) return;
  const PixelSurface& surface = dialog_.Paint();
  const PixelRect whole{0, 0, surface.DeviceWidth(), surface.DeviceHeight()};
  picture_->ShowArea(surface, whole, whole);
  picture_->Flush();
}

void DialogWindow::Answer(bool changed) {
  if (changed) Repaint();
}

void DialogWindow::Handle(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7F) {
    case XCB_EXPOSE: {
      const auto& expose = reinterpret_cast<const xcb_expose_event_t&>(event);
      // One repaint of this small window answers the last of a run of exposures.
      if (expose.window == window_ && expose.count == 0) Repaint();
      return;
    }
    case XCB_MAP_NOTIFY:
      // The user just asked for this window, so it takes the keyboard, as a
      // window manager would give it; without one, keys would go wherever the
      // pointer happens to be.
      if (reinterpret_cast<const xcb_map_notify_event_t&>(event).window == window_) {
        xcb_set_input_focus(x_.Get(), XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
        xcb_flush(x_.Get());
      }
      return;
    case XCB_KEY_PRESS: {
      const auto& key = reinterpret_cast<const xcb_key_press_event_t&>(event);
      if (key.event != window_ || keySymbols_ == nullptr) return;
      // The key's unshifted symbol: Shift comes from the state, which the
      // server already reads through the user's modifier map.
      const DialogKeyPress press =
          DialogKeyOf(xcb_key_symbols_get_keysym(keySymbols_, key.detail, 0), (key.state & XCB_MOD_MASK_SHIFT) != 0);
      Answer(dialog_.KeyPress(press.key, press.shift));
      return;
    }
    case XCB_BUTTON_PRESS: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      if (button.event == window_ && button.detail == 1) Answer(dialog_.PointerPress(button.event_x, button.event_y));
      return;
    }
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_release_event_t&>(event);
      if (button.event == window_ && button.detail == 1) {
        Answer(dialog_.PointerRelease(button.event_x, button.event_y));
      }
      return;
    }
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      if (motion.event == window_) Answer(dialog_.PointerMotion(motion.event_x, motion.event_y));
      return;
    }
    case XCB_CLIENT_MESSAGE: {
      const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
      if (message.window == window_ && message.type == protocols_ && message.format == 32 &&
          message.data.data32[0] == deleteWindow_) {
        dialog_.CloseRequest();
      }
      return;
    }
    case XCB_MAPPING_NOTIFY: {
      // xcb's keysym tables take the event by a pointer they could write through.
      xcb_mapping_notify_event_t mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
      if (keySymbols_ != nullptr) xcb_refresh_keyboard_mapping(keySymbols_, &mapping);
      return;
    }
    default:
      return;
  }
}
