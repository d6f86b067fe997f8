#include "platform/x11/window_making.h"

#include <unistd.h>
#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/x11/x11_connection.h"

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
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void SetAtom(const X11Connection& x, xcb_window_t window, const char* property, const char* value) {
  const xcb_atom_t atom = x.Atom(value);
  xcb_change_property(x.Get(), XCB_PROP_MODE_REPLACE, window, x.Atom(property), XCB_ATOM_ATOM, 32, 1, &atom);
}

void SetOwner(const X11Connection& x, xcb_window_t window) {
  // A name too long for the buffer may come back without its terminator; the
  // last byte stays zero. A machine we cannot name gets neither property: the
  // pid means nothing without it.
  std::array<char, 256> host{};
  if (gethostname(host.data(), host.size() - 1) != 0 || host[0] == '\0') return;
  xcb_connection_t* c = x.Get();
  xcb_icccm_set_wm_client_machine(c, window, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(std::strlen(host.data())),
                                  host.data());
  const auto pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, x.Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
}

// values: in the order of the bits of mask, as the server takes them.
xcb_window_t MakeWindow(const X11Connection& x, const xcb_screen_t& screen, const PixelRect& area, std::uint32_t mask,
                        const std::uint32_t* values) {
  xcb_connection_t* c = x.Get();
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen.root, static_cast<std::int16_t>(area.left),
                    static_cast<std::int16_t>(area.top), static_cast<std::uint16_t>(std::max(area.Width(), 1)),
                    static_cast<std::uint16_t>(std::max(area.Height(), 1)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen.root_visual, mask, values);
  constexpr char kClass[] = "velmoraq\0Velmoraq";
  xcb_icccm_set_wm_class(c, window, sizeof kClass, kClass);
  SetOwner(x, window);
  return window;
}

}  // namespace

xcb_window_t MakeSaverWindow(const X11Connection& connection, const PixelRect& area, bool managed,
                             std::uint32_t inputEvents, xcb_cursor_t cursor, std::string_view title) {
  return MakeSaverWindow(connection, connection.Screen(), area, managed, inputEvents, cursor, title);
}

xcb_window_t MakeSaverWindow(const X11Connection& connection, const xcb_screen_t& screen, const PixelRect& area,
                             bool managed, std::uint32_t inputEvents, xcb_cursor_t cursor, std::string_view title) {
  const std::uint32_t values[] = {screen.black_pixel, managed ? 0u : 1u,
                                  inputEvents | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                      (managed ? std::uint32_t{XCB_EVENT_MASK_FOCUS_CHANGE} : 0u),
                                  cursor};
  const xcb_window_t window =
      MakeWindow(connection, screen, area,
                 XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_CURSOR, values);
  if (managed) {
    SetAtom(connection, window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
    // Focused by the window manager setting the input focus, not by asking it.
    xcb_icccm_wm_hints_t hints{};
    xcb_icccm_wm_hints_set_input(&hints, 1);
    xcb_icccm_set_wm_hints(connection.Get(), window, &hints);
  }
  if (!title.empty()) {
    xcb_icccm_set_wm_name(connection.Get(), window, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(title.size()),
                          title.data());
  }
  return window;
}

xcb_window_t MakeDialogWindow(const X11Connection& connection, int width, int height, std::string_view title,
                              bool modal, std::uint32_t events, xcb_atom_t protocols, xcb_atom_t deleteWindow) {
  xcb_connection_t* c = connection.Get();
  const std::uint32_t values[] = {connection.Screen().white_pixel, events};
  // Where the window manager puts a new window: no position is asked for.
  const xcb_window_t window =
      MakeWindow(connection, connection.Screen(), {0, 0, width, height}, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

  // The title, in UTF-8 for every window manager of this century, and in
  // WM_NAME for the older ones; there as Latin-1 text when it is ASCII.
  const xcb_atom_t utf8 = connection.Atom("UTF8_STRING");
  const auto titleLength = static_cast<std::uint32_t>(title.size());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, connection.Atom("_NET_WM_NAME"), utf8, 8, titleLength,
                      title.data());
  xcb_icccm_set_wm_name(c, window, IsAscii(title) ? xcb_atom_t{XCB_ATOM_STRING} : utf8, 8, titleLength, title.data());

  xcb_size_hints_t size{};
  xcb_icccm_size_hints_set_min_size(&size, width, height);
  xcb_icccm_size_hints_set_max_size(&size, width, height);
  xcb_icccm_set_wm_normal_hints(c, window, &size);
  xcb_icccm_wm_hints_t hints{};
  xcb_icccm_wm_hints_set_input(&hints, 1);
  xcb_icccm_wm_hints_set_normal(&hints);
  xcb_icccm_set_wm_hints(c, window, &hints);

  const MotifHints motif{kMotifFunctions | kMotifDecorations, kMotifMove | kMotifClose,
                         kMotifBorder | kMotifTitle | kMotifMenu, 0, 0};
  const xcb_atom_t motifAtom = connection.Atom("_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motifAtom, motifAtom, 32, sizeof motif / 4, &motif);
  SetAtom(connection, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG");
  if (modal) SetAtom(connection, window, "_NET_WM_STATE", "_NET_WM_STATE_MODAL");
  xcb_icccm_set_wm_protocols(c, window, protocols, 1, &deleteWindow);
  return window;
}

xcb_cursor_t MakeInvisibleCursor(const X11Connection& connection) {
  xcb_connection_t* c = connection.Get();
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  xcb_create_pixmap(c, 1, pixmap, connection.Root(), 1, 1);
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
