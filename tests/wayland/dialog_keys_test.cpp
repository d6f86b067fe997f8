#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include "platform/wayland/dialog_window.h"

namespace {

TEST(DialogKeyOfEvdev, MapsTheKeysADialogAnswers) {
  struct Case {
    std::uint32_t key;
    bool shiftDown;
    DialogKeyInput expected;
  };
  constexpr Case kCases[] = {
      {KEY_TAB, false, {DialogKey::Tab, false}},     {KEY_TAB, true, {DialogKey::Tab, true}},  // Shift+Tab
      {KEY_ENTER, false, {DialogKey::Enter, false}}, {KEY_KPENTER, false, {DialogKey::Enter, false}},
      {KEY_SPACE, false, {DialogKey::Space, false}}, {KEY_ESC, false, {DialogKey::Escape, false}},
      {KEY_A, false, {DialogKey::Other, false}},     {KEY_LEFTSHIFT, true, {DialogKey::Other, true}},  // Shift itself
      {KEY_LEFT, false, {DialogKey::Other, false}},  // the X11 dialog answers no arrows either
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "evdev key " << c.key << (c.shiftDown ? " with shift" : ""));
    EXPECT_EQ(DialogKeyOfEvdev(c.key, c.shiftDown), c.expected);
  }
}

}  // namespace
