#include "platform/posix/upper_case.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/command_line.h"

namespace {

// The switch upper-cases every lower-case letter, not only ASCII ones.
TEST(UpperCase, SwitchesUseTheFullCaseMapping) {
  struct Case {
    const char* argumentText;
    std::u32string expected;
  };
  const Case kCases[] = {
      {"/c:1234", U"/C"}, {"/ｃx", U"/Ｃ"},   {"é1", U"É1"},
      {"ßa", U"ßA"},  // no single upper-case letter: left as it is
      {"𝐚bc", U"𝐚B"},     {"ÿµ", U"Ÿ\u039C"}, {"/S", U"/S"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.argumentText);
    EXPECT_EQ(Module1::SwitchOf(c.argumentText, UpperCase), c.expected);
  }
}

// Without the locale only Latin-1 is left; there it must agree with the full
// mapping on every character, the division sign and ß included.
TEST(UpperCase, Latin1AloneAgreesWithTheFullMapping) {
  for (char32_t c = 0; c <= 0xFF; ++c) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c));
    EXPECT_EQ(Latin1UpperCase(c), UpperCase(c));
  }
}

}  // namespace
