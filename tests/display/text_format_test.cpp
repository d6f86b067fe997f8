#include "display/text_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(FormatPrintItems, NumbersGetASignPlaceAndATrailingBlank) {
  struct Case {
    std::initializer_list<PrintItem> items;
    std::string text;
  };
  const Case kCases[] = {
      {{1LL, "先手", 0LL, "後手", 0LL}, " 1 先手 0 後手 0 "},
      {{"第", 12LL, "手"}, "第 12 手"},
      {{7LL, 7LL, "歩", 7LL, 6LL}, " 7  7 歩 7  6 "},
      {{"以上", 57LL, "手を持ちまして"}, "以上 57 手を持ちまして"},
      {{5LL}, " 5 "},
      {{""}, ""},
      {{0LL}, " 0 "},
      {{441LL}, " 441 "},
      {{-3LL}, "-3 "},
      {{"a", "", "b"}, "ab"},
      {{32768LL, "後手"}, " 32768 後手"},
      {{LLONG_MIN}, "-9223372036854775808 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatPrintItems(c.items), c.text);
  }
}

}  // namespace
