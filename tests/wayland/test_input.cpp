// Gives a headless compositor, which has no input devices of its own, a
// keyboard and a pointer for the end-to-end tests, and holds them until its
// input ends: without them the seat offers no keyboard and no pointer, and a
// client under test would never get a wl_keyboard or a wl_pointer. The devices
// come from the virtual keyboard and virtual pointer protocols (sway offers
// both), or else from KWin's fake input, which KWin offers in their place and
// grants to a client that names itself. It also does the input the test asks
// for, one command a line:
//   key CODE        press and release the key of this evdev code
//   click           press and release the left button
//   press, release  only press, or only release, the left button (a drag)
//   move DX DY      move the pointer by this much, fractions of a pixel allowed
//   moveto X Y      put the pointer at X,Y of the layout (fake input only: the
//                   virtual pointer's extent is not the layout's)
// Once the devices are on the seat it prints "ready", and after each command,
// once the compositor has taken it (a round trip), "ok". Typing from here
// rather than with wtype and `swaymsg seat seat0 cursor` keeps all input on
// the devices held for the whole run, moves by fractions of a pixel (swaymsg
// moves by whole ones), and tells the test when the compositor has the input.
//
// A line it cannot read: one line on stderr, status 2. No compositor, or one
// without the protocols: one line, status 1.
// Usage: velmoraq-test-input   (in a Wayland session: WAYLAND_DISPLAY)
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fake-input-client-protocol.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

// evdev's code of the left button (BTN_LEFT), as wl_pointer.button carries it.
constexpr std::uint32_t kLeftButton = 0x110;

// A key map the compositor's libxkbcommon builds from the system's XKB data:
// evdev key codes and a US layout, so any key code a test sends has a key.
constexpr std::string_view kKeymap =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

// Everything taken from the compositor, released in reverse order on every
// way out, so that a sanitizer build finds nothing left behind.
struct Globals {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
  org_kde_kwin_fake_input* fakeInput = nullptr;

  Globals() = default;
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;
  ~Globals() {
    if (fakeInput != nullptr) org_kde_kwin_fake_input_destroy(fakeInput);
    if (pointer != nullptr) zwlr_virtual_pointer_v1_destroy(pointer);
    if (keyboard != nullptr) zwp_virtual_keyboard_v1_destroy(keyboard);
    if (pointers != nullptr) zwlr_virtual_pointer_manager_v1_destroy(pointers);
    // The protocol gives this manager no destructor: only our proxy goes.
    if (keyboards != nullptr) zwp_virtual_keyboard_manager_v1_destroy(keyboards);
    if (seat != nullptr) wl_seat_destroy(seat);
    if (registry != nullptr) wl_registry_destroy(registry);
    if (display != nullptr) {
      wl_display_roundtrip(display);
      wl_display_disconnect(display);
    }
  }
};

// Keys came to fake input in its version 4.
constexpr std::uint32_t kFakeInputVersion = 4;

void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& globals = *static_cast<Globals*>(data);
  const std::string_view which(interface);
  // The first seat is the one a headless sway has, seat0.
  if (which == wl_seat_interface.name && globals.seat == nullptr) {
    globals.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
    globals.keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
    globals.pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (which == org_kde_kwin_fake_input_interface.name && version >= kFakeInputVersion) {
    globals.fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kFakeInputVersion));
  }
}

void OnGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

constexpr wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

// Both protocols want milliseconds on one clock of the client's choosing.
std::uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The compositor maps the key map's file, NUL included, as a C string.
int KeymapFile() {
  const int fd = memfd_create("velmoraq-test-keymap", MFD_CLOEXEC);
  if (fd < 0) return -1;
  const std::string text(kKeymap);
  const char* at = text.c_str();
  std::size_t left = text.size() + 1;
  while (left > 0) {
    const ssize_t written = write(fd, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      close(fd);
      return -1;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  return fd;
}

std::optional<double> ParseNumber(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) break;
    line.remove_prefix(start);
    const auto end = line.find_first_of(" \t");
    words.push_back(line.substr(0, end));
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
  }
  return words;
}

// The input, sent on the virtual devices or else through fake input.
class Devices {
 public:
  Devices(zwp_virtual_keyboard_v1* keyboard, zwlr_virtual_pointer_v1* pointer, org_kde_kwin_fake_input* fake)
      : keyboard_(keyboard), pointer_(pointer), fake_(fake) {}

  // Sends what the line asks for; false, with the message, when it asks for
  // nothing this tool does.
  bool Do(std::string_view line, std::string& error) {
    const std::vector<std::string_view> words = Words(line);
    if (words.size() == 2 && words[0] == "key") {
      const auto code = ParseNumber(words[1]);
      // XKB numbers a key 8 above its evdev code, up to 255.
      if (!code || *code < 1 || *code > 247 || *code != std::floor(*code)) {
        error = "key needs an evdev key code from 1 to 247";
        return false;
      }
      const auto key = static_cast<std::uint32_t>(*code);
      Key(key, WL_KEYBOARD_KEY_STATE_PRESSED);
      Key(key, WL_KEYBOARD_KEY_STATE_RELEASED);
      return true;
    }
    if (words.size() == 1 && words[0] == "click") {
      Button(WL_POINTER_BUTTON_STATE_PRESSED);
      Button(WL_POINTER_BUTTON_STATE_RELEASED);
      return true;
    }
    if (words.size() == 1 && (words[0] == "press" || words[0] == "release")) {
      Button(words[0] == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
      return true;
    }
    if (words.size() == 3 && (words[0] == "move" || words[0] == "moveto")) {
      const auto x = ParseNumber(words[1]);
      const auto y = ParseNumber(words[2]);
      // wl_fixed_t holds 24 bits of whole pixels.
      if (!x || !y || std::abs(*x) > 1e6 || std::abs(*y) > 1e6) {
        error = std::string(words[0]) + " needs two numbers of pixels";
        return false;
      }
      if (words[0] == "move") {
        Motion(wl_fixed_from_double(*x), wl_fixed_from_double(*y));
        return true;
      }
      if (fake_ == nullptr) {
        error = "moveto needs KWin's fake input";
        return false;
      }
      org_kde_kwin_fake_input_pointer_motion_absolute(fake_, wl_fixed_from_double(*x), wl_fixed_from_double(*y));
      return true;
    }
    error = "unknown command '" + std::string(line) + "' (key CODE, click, press, release, move DX DY, moveto X Y)";
    return false;
  }

 private:
  void Key(std::uint32_t key, wl_keyboard_key_state state) {
    if (fake_ != nullptr) {
      org_kde_kwin_fake_input_keyboard_key(fake_, key, state);
    } else {
      zwp_virtual_keyboard_v1_key(keyboard_, NowMs(), key, state);
    }
  }

  void Button(wl_pointer_button_state state) {
    if (fake_ != nullptr) {
      org_kde_kwin_fake_input_button(fake_, kLeftButton, state);
    } else {
      zwlr_virtual_pointer_v1_button(pointer_, NowMs(), kLeftButton, state);
      zwlr_virtual_pointer_v1_frame(pointer_);
    }
  }

  void Motion(wl_fixed_t dx, wl_fixed_t dy) {
    if (fake_ != nullptr) {
      org_kde_kwin_fake_input_pointer_motion(fake_, dx, dy);
    } else {
      zwlr_virtual_pointer_v1_motion(pointer_, NowMs(), dx, dy);
      zwlr_virtual_pointer_v1_frame(pointer_);
    }
  }

  zwp_virtual_keyboard_v1* keyboard_;
  zwlr_virtual_pointer_v1* pointer_;
  org_kde_kwin_fake_input* fake_;
};

bool Said(const char* text) { return std::printf("%s\n", text) > 0 && std::fflush(stdout) == 0; }

// Reads commands until the input ends, sending each and answering "ok" once
// the compositor has it. Events that come meanwhile (outputs added, the seat's
// capabilities) are read too, so none pile up in the connection.
int Serve(wl_display* display, Devices& devices) {
  const int displayFd = wl_display_get_fd(display);
  std::string pending;
  char chunk[4096];
  for (;;) {
    while (wl_display_prepare_read(display) != 0) wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {displayFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      wl_display_cancel_read(display);
      if (errno == EINTR) continue;
      std::fprintf(stderr, "velmoraq-test-input: poll failed: %s\n", std::strerror(errno));
      return 1;
    }
    if ((fds[1].revents & POLLIN) != 0) {
      wl_display_read_events(display);
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0 || (fds[1].revents & (POLLERR | POLLHUP)) != 0) {
      std::fprintf(stderr, "velmoraq-test-input: the compositor is gone\n");
      return 1;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP)) == 0) continue;
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    pending.append(chunk, static_cast<std::size_t>(got));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (Words(line).empty()) continue;
      std::string error;
      if (!devices.Do(line, error)) {
        std::fprintf(stderr, "velmoraq-test-input: %s\n", error.c_str());
        return 2;
      }
      if (wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "velmoraq-test-input: the compositor is gone\n");
        return 1;
      }
      if (!Said("ok")) return 1;
    }
  }
}

}  // namespace

int main(int argc, char** /*argv*/) {
  if (argc != 1) {
    std::fprintf(stderr,
                 "usage: velmoraq-test-input (commands on stdin: key CODE, click, press, release, move DX DY, "
                 "moveto X Y)\n");
    return 2;
  }
  Globals globals;
  wl_display* display = globals.display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "velmoraq-test-input: cannot connect to a Wayland compositor\n");
    return 1;
  }
  globals.registry = wl_display_get_registry(display);
  wl_registry_add_listener(globals.registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (globals.seat == nullptr) {
    std::fprintf(stderr, "velmoraq-test-input: the compositor offers no wl_seat\n");
    return 1;
  }
  if (globals.keyboards != nullptr && globals.pointers != nullptr) {
    // Fake input is not needed, and would only be a second way in.
    if (globals.fakeInput != nullptr) {
      org_kde_kwin_fake_input_destroy(globals.fakeInput);
      globals.fakeInput = nullptr;
    }
    zwp_virtual_keyboard_v1* keyboard = globals.keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.keyboards, globals.seat);
    const int keymap = KeymapFile();
    if (keymap < 0) {
      std::fprintf(stderr, "velmoraq-test-input: cannot make the key map's file: %s\n", std::strerror(errno));
      return 1;
    }
    zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap,
                                   static_cast<std::uint32_t>(kKeymap.size() + 1));
    close(keymap);
    globals.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.pointers, globals.seat);
  } else if (globals.fakeInput != nullptr) {
    // KWin takes fake input only from a client that has said who it is.
    org_kde_kwin_fake_input_authenticate(globals.fakeInput, "velmoraq-test-input", "end-to-end tests");
  } else {
    std::fprintf(stderr,
                 "velmoraq-test-input: the compositor offers neither the virtual keyboard and pointer "
                 "(zwp_virtual_keyboard_manager_v1, zwlr_virtual_pointer_manager_v1) nor fake input "
                 "(org_kde_kwin_fake_input version %u)\n",
                 static_cast<unsigned>(kFakeInputVersion));
    return 1;
  }
  if (wl_display_roundtrip(display) < 0) {
    std::fprintf(stderr, "velmoraq-test-input: the compositor refused the devices (error %d)\n",
                 wl_display_get_error(display));
    return 1;
  }
  if (!Said("ready")) return 1;

  Devices devices(globals.keyboard, globals.pointer, globals.fakeInput);
  return Serve(display, devices);
}
