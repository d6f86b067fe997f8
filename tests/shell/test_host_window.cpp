// Stands in for a screen-saver preview pane (xscreensaver-settings shows one of
// about 300x200): a plain black top-level window at (0,0) whose id the hosted
// program is given. Prints the id once the window is mapped, then stays until a
// termination signal, or until the X server goes away. Three ways to be a rough
// neighbour on the way:
// --resize-storm  resizes the window every 2 ms, between its size and 40
//                 pixels more each way, as a preview dragged on a slow machine;
// --grab-keyboard holds the keyboard grab (on its window) from before the id
//                 is printed, as a program that keeps it would;
// --grow-to WxH   gives the window that size once another client watches its
//                 exposures, as a toolkit lays out a preview it made 1x1 after
//                 starting the saver in it.
// Usage: velmoraq-test-host WIDTHxHEIGHT [--resize-storm | --grab-keyboard | --grow-to WxH]
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

struct Size {
  std::uint16_t width;
  std::uint16_t height;
};

// X sizes are 16-bit; anything past the protocol's range would wrap silently.
std::optional<std::uint16_t> ParseSide(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.front() == '0') return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 32767) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

std::optional<Size> ParseSize(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseSide(text.substr(0, x));
  const auto height = ParseSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return Size{*width, *height};
}

struct Disconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Waits for the MapNotify, so the id is only printed once the window can be drawn in.
bool WaitUntilMapped(xcb_connection_t* connection, xcb_window_t window) {
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                        reinterpret_cast<xcb_map_notify_event_t*>(event)->window == window;
    std::free(event);
    if (mapped) return true;
  }
  return false;
}

// Polls what all clients select on the window until one other than us asks for
// its exposures (the hosted saver does, once it has the window), then resizes
// it. False when the server went away first; a termination signal ends the
// process at once.
bool GrowOnceWatched(xcb_connection_t* connection, xcb_window_t window, Size size, int signals) {
  for (;;) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (reply == nullptr) return false;
    const bool watched = (reply->all_event_masks & XCB_EVENT_MASK_EXPOSURE) != 0;
    std::free(reply);
    if (watched) break;
    pollfd wait{signals, POLLIN, 0};
    if (poll(&wait, 1, 5) > 0) std::exit(0);
  }
  const std::uint32_t sides[] = {size.width, size.height};
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, sides);
  xcb_flush(connection);
  return xcb_connection_has_error(connection) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Size> parsed = argc >= 2 && argc <= 4 ? ParseSize(argv[1]) : std::nullopt;
  const std::string_view mode = argc >= 3 ? argv[2] : "";
  const bool storm = mode == "--resize-storm" && argc == 3;
  const bool grab = mode == "--grab-keyboard" && argc == 3;
  const std::optional<Size> grown = mode == "--grow-to" && argc == 4 ? ParseSize(argv[3]) : std::nullopt;
  if (!parsed || (argc >= 3 && !storm && !grab && !grown)) {
    std::fprintf(stderr,
                 "usage: velmoraq-test-host WIDTHxHEIGHT (each 1 to 32767) [--resize-storm | --grab-keyboard | "
                 "--grow-to WIDTHxHEIGHT]\n");
    return 2;
  }
  const Size size = *parsed;

  // Blocked before anything else, so a SIGTERM sent as soon as the id is out
  // still ends the process through the signalfd, with status 0.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  const int signals = signalfd(-1, &stops, SFD_CLOEXEC);
  if (signals < 0) {
    std::fprintf(stderr, "velmoraq-test-host: signalfd failed: %s\n", std::strerror(errno));
    return 1;
  }

  int screen_number = 0;
  std::unique_ptr<xcb_connection_t, Disconnect> connection(xcb_connect(nullptr, &screen_number));
  if (xcb_connection_has_error(connection.get()) != 0) {
    std::fprintf(stderr, "velmoraq-test-host: cannot open the display\n");
    return 1;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
  for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
  const xcb_screen_t* screen = screens.rem > 0 ? screens.data : nullptr;
  if (screen == nullptr) {
    std::fprintf(stderr, "velmoraq-test-host: the display has no screen %d\n", screen_number);
    return 1;
  }

  const xcb_window_t window = xcb_generate_id(connection.get());
  const std::uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, size.width, size.height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  constexpr std::string_view kTitle = "velmoraq-test-host";
  xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(kTitle.size()), kTitle.data());
  xcb_map_window(connection.get(), window);
  xcb_flush(connection.get());
  if (!WaitUntilMapped(connection.get(), window)) {
    std::fprintf(stderr, "velmoraq-test-host: lost the display before the window was mapped\n");
    return 1;
  }
  if (grab) {
    xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
        connection.get(),
        xcb_grab_keyboard(connection.get(), 1, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool grabbed = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    if (!grabbed) {
      std::fprintf(stderr, "velmoraq-test-host: could not grab the keyboard\n");
      return 1;
    }
  }
  std::printf("%u\n", window);
  std::fflush(stdout);
  if (grown && !GrowOnceWatched(connection.get(), window, *grown, signals)) return 1;

  // Events are read and dropped so the connection's queue stays small; a hung-up
  // connection means the server is gone and there is nothing left to host.
  pollfd waits[] = {{signals, POLLIN, 0}, {xcb_get_file_descriptor(connection.get()), POLLIN, 0}};
  for (std::uint16_t step = 0;; step = static_cast<std::uint16_t>((step + 1) % 41)) {
    if (storm) {
      const std::uint32_t sides[] = {static_cast<std::uint32_t>(size.width + step),
                                     static_cast<std::uint32_t>(size.height + step)};
      xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, sides);
      xcb_flush(connection.get());
    }
    if (poll(waits, 2, storm ? 2 : -1) < 0) continue;
    if (waits[0].revents != 0) return 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection.get())) std::free(event);
    if (xcb_connection_has_error(connection.get()) != 0) return 1;
  }
}
