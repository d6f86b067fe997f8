#include "shell/key_input.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(DialogKeyOf, MapsTheKeysADialogAnswers) {
  struct Case {
    std::uint32_t keysym;
    bool shiftDown;
    DialogKeyPress expected;
  };
  constexpr Case kCases[] = {
      {0xFF09, false, {DialogKey::Tab, false}},    // Tab
      {0xFF09, true, {DialogKey::Tab, true}},      // Shift+Tab
      {0xFE20, false, {DialogKey::Tab, true}},     // ISO_Left_Tab: Shift+Tab whatever the state says
      {0xFF0D, false, {DialogKey::Enter, false}},  // Return
      {0xFF8D, false, {DialogKey::Enter, false}},  // the keypad's Enter
      {0x0020, false, {DialogKey::Space, false}}, {0xFF1B, false, {DialogKey::Escape, false}},
      {0x0061, false, {DialogKey::Other, false}},  // a
      {0xFFE1, true, {DialogKey::Other, true}},    // Shift itself
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "keysym 0x" << std::hex << c.keysym << (c.shiftDown ? " with shift" : ""));
    EXPECT_EQ(DialogKeyOf(c.keysym, c.shiftDown), c.expected);
  }
}

}  // namespace
