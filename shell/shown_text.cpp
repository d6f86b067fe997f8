#include "shell/shown_text.h"

std::string ShownText(std::string_view text, std::size_t longest) {
  std::string shown(text.substr(0, longest));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text.size() > longest ? shown + "..." : shown;
}

std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  // Appended, not "\"" + ShownText(...): GCC 12 at -O3 warns (-Wrestrict)
  // about a copy of its own making in inserting before a temporary string.
  std::string quoted = "\"";
  quoted += ShownText(text, kShown);
  quoted += '"';
  return quoted;
}
