#include "display/text_format.h"

#include <charconv>
#include <type_traits>
#include <variant>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of a well-formed UTF-8 sequence starting at text[i], 0 if none.
std::size_t SequenceLength(std::string_view text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, smallest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past the last plane are not characters.
  if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

void AppendNumber(std::string& text, long long value) {
  // to_chars writes the minus sign itself; 24 characters hold any long long.
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  if (value >= 0) text += ' ';
  text.append(digits, end);
  text += ' ';
}

}  // namespace

std::string FormatPrintItems(std::initializer_list<PrintItem> items) {
  std::string text;
  for (const PrintItem& item : items) {
    std::visit(
        [&text](const auto& value) {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, long long>) {
            AppendNumber(text, value);
          } else {
            text.append(value);
          }
        },
        item);
  }
  return text;
}

std::u32string DecodeUtf8(std::string_view text, std::size_t most) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size() && decoded.size() < most;) {
    char32_t c = 0;
    const std::size_t length = SequenceLength(text, i, c);
    decoded += length == 0 ? kReplacement : c;
    i += length == 0 ? 1 : length;
  }
  return decoded;
}
