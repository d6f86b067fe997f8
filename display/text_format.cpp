#include "display/text_format.h"

#include <charconv>
#include <type_traits>
#include <variant>

namespace {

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
