#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "forged_setup.h"
#include "platform/x11/x11_connection.h"

namespace {

// DISPLAY may name any screen (":0.5"), whatever the server has.
TEST(ScreenOfNumber, NonePastTheServersScreens) {
  struct Case {
    int screens;
    int number;
    bool found;
  };
  constexpr Case kCases[] = {{1, 0, true}, {1, 1, false}, {1, 5, false}, {1, -1, false},
                             {3, 2, true}, {3, 3, false}, {0, 0, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.number << " of " << c.screens);
    const ForgedSetup setup(XCB_IMAGE_ORDER_LSB_FIRST, {}, c.screens);
    const xcb_screen_t* screen = ScreenOfNumber(setup.Get(), c.number);
    if (!c.found) {
      EXPECT_EQ(screen, nullptr);
      continue;
    }
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->root, ForgedSetup::kFirstRoot + static_cast<xcb_window_t>(c.number));
  }
}

}  // namespace
