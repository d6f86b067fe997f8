#include "shell/host_request.h"

#include <charconv>

#include "shell/shown_text.h"

namespace {

constexpr std::uint32_t kLargestResourceId = 0x1FFF'FFFF;

bool IsRootSwitch(std::string_view arg) { return arg == "-root" || arg == "--root"; }

// "-window-id", "--window-id", or either with "=ID" attached.
bool IsWindowIdSwitch(std::string_view arg, std::string_view& attached, bool& hasAttached) {
  for (std::string_view name : {std::string_view("-window-id"), std::string_view("--window-id")}) {
    if (arg == name) {
      hasAttached = false;
      return true;
    }
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
      attached = arg.substr(name.size() + 1);
      hasAttached = true;
      return true;
    }
  }
  return false;
}

HostRequest Invalid(std::string message) { return {HostRequest::Kind::Invalid, 0, std::move(message)}; }

}  // namespace

bool ParseWindowId(std::string_view text, std::uint32_t& window) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (value == 0 || value > kLargestResourceId) return false;
  window = static_cast<std::uint32_t>(value);
  return true;
}

HostRequest ReadHostRequest(const std::vector<std::string_view>& args, const char* xscreensaverWindow) {
  bool root = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view attached;
    bool hasAttached = false;
    if (IsWindowIdSwitch(args[i], attached, hasAttached)) {
      if (!hasAttached) {
        if (i + 1 == args.size()) return Invalid(std::string(args[i]) + " needs a window id");
        attached = args[i + 1];
      }
      std::uint32_t window = 0;
      if (!ParseWindowId(attached, window)) return Invalid("not a window id: " + Quoted(attached));
      return {HostRequest::Kind::Window, window, {}};
    }
    root = root || IsRootSwitch(args[i]);
  }

  const bool hostNamed = xscreensaverWindow != nullptr && *xscreensaverWindow != '\0';
  if (!root && !hostNamed) return {};
  if (!hostNamed) return {HostRequest::Kind::RootWindow, 0, {}};
  std::uint32_t window = 0;
  if (!ParseWindowId(xscreensaverWindow, window)) {
    return Invalid("XSCREENSAVER_WINDOW is not a window id: " + Quoted(xscreensaverWindow));
  }
  return {HostRequest::Kind::Window, window, {}};
}
