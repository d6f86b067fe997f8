#include "platform/x11/display_key.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

namespace {

std::string LocalKey(int display) { return "x11:local:" + std::to_string(display); }

// A socket's path, with an optional ".screen" after its last component, which
// xcb_parse_display does not read.
std::string PathKey(std::string_view text) {
  const std::size_t lastSlash = text.rfind('/');
  const std::size_t dot = text.rfind('.');
  if (dot != std::string_view::npos && dot > lastSlash + 1 && dot + 1 < text.size() &&
      text.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
    text = text.substr(0, dot);
  }
  const std::string path = std::filesystem::path(text).lexically_normal().string();
  // The socket xcb opens for ":N" is the same display as ":N".
  constexpr std::string_view kLocalSockets = "/tmp/.X11-unix/X";
  if (path.starts_with(kLocalSockets)) {
    const std::string number = path.substr(kLocalSockets.size());
    if (!number.empty() && number.size() <= 9 && number.find_first_not_of("0123456789") == std::string::npos &&
        (number[0] != '0' || number.size() == 1)) {
      return LocalKey(std::stoi(number));
    }
  }
  return "x11:path:" + path;
}

// Host names are the same in any case; an IPv6 address in brackets is the
// address without them, as xcb strips them before connecting.
std::string TcpHost(std::string host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return host;
}

struct FreeHost {
  void operator()(char* host) const { std::free(host); }
};

}  // namespace

std::string X11DisplayKey(const char* display) {
  if (display == nullptr) return "x11:none";
  const std::string_view text(display);
  if (text.starts_with('/')) return PathKey(text);
  char* parsedHost = nullptr;
  int number = 0;
  if (xcb_parse_display(display, &parsedHost, &number, nullptr) == 0) return "x11:unreadable:" + std::string(text);
  const std::string host(std::unique_ptr<char, FreeHost>(parsedHost).get());
  // xcb_parse_display keeps the protocol to itself, the text before the last
  // slash; with "unix" xcb takes the local socket, whatever the host.
  const std::size_t slash = text.rfind('/');
  const bool unixProtocol = slash != std::string_view::npos && text.substr(0, slash) == "unix";
  if (unixProtocol || host.empty() || host == "unix") return LocalKey(number);
  return "x11:tcp:" + TcpHost(host) + ":" + std::to_string(number);
}
