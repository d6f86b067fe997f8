#include "shell/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What reaches a terminal from outside text: nothing that starts a sequence or
// breaks the line, and never more than the limit and the three dots.
TEST(ShownText, ControlCharactersBecomeMarksAndLongTextIsCut) {
  struct Case {
    std::string text;
    std::size_t longest;
    std::string shown;
  };
  const Case kCases[] = {
      {"", 10, ""},
      {":0", 10, ":0"},
      {"1234567890", 10, "1234567890"},
      {"12345678901", 10, "1234567890..."},
      // A title, a colour and a screen wipe; a new line and a carriage return
      // that would forge a second line; delete.
      {"\x1b]0;owned\x07", 20, "?]0;owned?"},
      {"\x1b[31mred\x1b[2J", 20, "?[31mred?[2J"},
      {"a\nvelmoraq: forged\r", 40, "a?velmoraq: forged?"},
      {std::string("nul\0in", 6), 20, "nul?in"},
      {"\x7f\x1f ~", 20, "?? ~"},
      // Past the ASCII controls, bytes are UTF-8 text and stay.
      {"wayland-\xe7\x9b\xa4", 20, "wayland-\xe7\x9b\xa4"},
      {std::string(std::size_t{120} * 1024, 'x'), 40, std::string(40, 'x') + "..."},
      {"\x1b" + std::string(100, 'x'), 3, "?xx..."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.shown.substr(0, 60));
    EXPECT_EQ(ShownText(c.text, c.longest), c.shown);
  }
}

TEST(Quoted, FortyBytesInQuotesTheDotsInside) {
  EXPECT_EQ(Quoted("wayland-1"), "\"wayland-1\"");
  EXPECT_EQ(Quoted(""), "\"\"");
  EXPECT_EQ(Quoted(std::string(41, 'w')), "\"" + std::string(40, 'w') + "...\"");
  EXPECT_EQ(Quoted("\x1b[2J:0"), "\"?[2J:0\"");
}

}  // namespace
