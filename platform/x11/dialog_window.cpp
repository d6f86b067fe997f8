#include "platform/x11/dialog_window.h"

#include <xcb/xcb_icccm.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/x11/window_owner.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_picture.h"
#include "shell/dialog_look.h"
#include "shell/drawn_dialogs.h"
#include "shell/key_input.h"

namespace {

// The Motif window manager hints, which every current window manager still
// reads for the buttons of a frame: move and close only, so no minimise and no
// maximise, and a frame with a title and a window menu but no resize handles.
struct MotifHints {
  std::uint32_t flags;
  std::uint32_t functions;
  std::uint32_t decorations;
  std::int32_t inputMode;
  std::uint32_t status;
};
constexpr std::uint32_t kMotifFunctions = 1u << 0;
constexpr std::uint32_t kMotifDecorations = 1u << 1;
constexpr std::uint32_t kMotifMove = 1u << 2;
constexpr std::uint32_t kMotifClose = 1u << 5;
constexpr std::uint32_t kMotifBorder = 1u << 1;
constexpr std::uint32_t kMotifTitle = 1u << 3;
constexpr std::uint32_t kMotifMenu = 1u << 4;

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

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

void SetAtoms(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, const xcb_atom_t* atoms,
              std::uint32_t count) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32, count, atoms);
}

}  // namespace

DialogWindow::DialogWindow(X11Connection& connection, DrawnDialog& dialog, Modality modality)
    : x_(connection),
      dialog_(dialog),
      window_(xcb_generate_id(connection.Get())),
      keySymbols_(xcb_key_symbols_alloc(connection.Get())),
      protocols_(connection.Atom("WM_PROTOCOLS")),
      deleteWindow_(connection.Atom("WM_DELETE_WINDOW")) {
  xcb_connection_t* c = x_.Get();
  const int width = dialog_.DeviceWidth();
  const int height = dialog_.DeviceHeight();
  const std::uint32_t values[] = {x_.Screen().white_pixel, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                               XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS |
                                                               XCB_EVENT_MASK_BUTTON_RELEASE |
                                                               XCB_EVENT_MASK_BUTTON_1_MOTION};
  // Where the window manager puts a new window: no position is asked for.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, x_.Root(), 0, 0, static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, x_.Screen().root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

  // The title, in UTF-8 for every window manager of this century, and in
  // WM_NAME for the older ones; there as Latin-1 text when it is ASCII.
  const std::string_view title = dialog_.Title();
  const xcb_atom_t utf8 = x_.Atom("UTF8_STRING");
  const auto titleLength = static_cast<std::uint32_t>(title.size());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, x_.Atom("_NET_WM_NAME"), utf8, 8, titleLength, title.data());
  xcb_icccm_set_wm_name(c, window_, IsAscii(title) ? xcb_atom_t{XCB_ATOM_STRING} : utf8, 8, titleLength, title.data());
  constexpr char kClass[] = "velmoraq\0Velmoraq";
  xcb_icccm_set_wm_class(c, window_, sizeof kClass, kClass);
  SetWindowOwner(x_, window_);

  xcb_size_hints_t size{};
  xcb_icccm_size_hints_set_min_size(&size, width, height);
  xcb_icccm_size_hints_set_max_size(&size, width, height);
  xcb_icccm_set_wm_normal_hints(c, window_, &size);
  xcb_icccm_wm_hints_t hints{};
  xcb_icccm_wm_hints_set_input(&hints, 1);
  xcb_icccm_wm_hints_set_normal(&hints);
  xcb_icccm_set_wm_hints(c, window_, &hints);

  const MotifHints motif{kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose,
                         kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
  const xcb_atom_t motifAtom = x_.Atom("_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, motifAtom, motifAtom, 32, sizeof motif / 4, &motif);
  const xcb_atom_t dialogType = x_.Atom("_NET_WM_WINDOW_TYPE_DIALOG");
  SetAtoms(c, window_, x_.Atom("_NET_WM_WINDOW_TYPE"), &dialogType, 1);
  if (modality == Modality::Modal) {
    const xcb_atom_t modal = x_.Atom("_NET_WM_STATE_MODAL");
    SetAtoms(c, window_, x_.Atom("_NET_WM_STATE"), &modal, 1);
  }
  xcb_icccm_set_wm_protocols(c, window_, protocols_, 1, &deleteWindow_);

  std::string error;
  picture_ = X11Picture::ForWindow(c, window_, error, X11Picture::SharedMemory::IfOffered, kPalette);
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
