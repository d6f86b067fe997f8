#include "platform/x11/screen_density.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/x11/x11_replies.h"

namespace {

constexpr double kBaseDpi = 96.0;
constexpr double kSmallestScale = 1.25;
constexpr double kLargestScale = 16.0;

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

double ScaleFromResources(std::string_view resources) {
  // One "name:<blanks>value" per line. A name set twice takes its last value,
  // as the resource manager's own merge does.
  std::string_view value;
  bool found = false;
  while (!resources.empty()) {
    const auto end = resources.find('\n');
    const std::string_view line = resources.substr(0, end);
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && Trimmed(line.substr(0, colon)) == "Xft.dpi") {
      value = Trimmed(line.substr(colon + 1));
      found = true;
    }
  }
  if (!found) return 1.0;

  double dpi = 0.0;
  const auto [rest, failure] = std::from_chars(value.data(), value.data() + value.size(), dpi);
  if (failure != std::errc{} || rest != value.data() + value.size() || !std::isfinite(dpi) || dpi <= 0.0) return 1.0;
  const double scale = dpi / kBaseDpi;
  return scale < kSmallestScale || scale > kLargestScale ? 1.0 : scale;
}

double ScreenScale(xcb_connection_t* connection, xcb_window_t root) {
  // As many 4-byte units as Xlib asks for when it reads the same property: all
  // of it, in one reply.
  constexpr std::uint32_t kAllOfIt = 100'000'000;
  xcb_generic_error_t* error = nullptr;
  auto* reply = AwaitReply<xcb_get_property_reply_t>(
      connection,
      xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_GET_PROPERTY_TYPE_ANY, 0, kAllOfIt), &error);
  double scale = 1.0;
  if (reply != nullptr && reply->format == 8) {
    scale = ScaleFromResources(std::string_view(static_cast<const char*>(xcb_get_property_value(reply)),
                                                static_cast<std::size_t>(xcb_get_property_value_length(reply))));
  }
  std::free(reply);
  std::free(error);
  return scale;
}
