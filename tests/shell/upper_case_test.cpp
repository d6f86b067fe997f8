#include <string>

#include <gtest/gtest.h>

#include "platform/qt/desktop_start.h"
#include "shell/command_line.h"

namespace {

// The switch upper-cases every lower-case letter, not only ASCII ones.
TEST(DesktopStart, SwitchesUseTheFullCaseMapping) {
  struct Case {
    const char* argumentText;
    std::u32string expected;
  };
  const Case kCases[] = {
      {"/c:1234", U"/C"},
      {"/ｃx", U"/Ｃ"},
      {"é1", U"É1"},
      {"ßa", U"ßA"},  // no single upper-case letter: left as it is
      {"𝐚bc", U"𝐚B"},
  };
  const char* argv[] = {"velmoraq"};
  DesktopStart desktop(1, argv);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argumentText);
    EXPECT_EQ(Module1::SwitchOf(c.argumentText, [&](char32_t ch) { return desktop.UpperCase(ch); }), c.expected);
  }
}

}  // namespace
