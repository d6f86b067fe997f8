#include "shell/push_buttons.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Two buttons side by side with a gap, as OK and Cancel sit in the settings
// dialog.
constexpr PixelRect kOk{120, 192, 193, 217};
constexpr PixelRect kCancel{216, 192, 297, 217};
constexpr int kNone = ButtonInput::kNoButton;

PushButtonRow OkAndCancel() {
  PushButtonRow row;
  row.SetButtons({kOk, kCancel});
  return row;
}

struct KeyStep {
  DialogKey key;
  bool shift;
  int focusAfter;
  bool changed;
};

// Three buttons, where Tab and Shift+Tab lead to different ones.
TEST(PushButtonRow, TabAndShiftTabMoveFocusRoundTheRow) {
  PushButtonRow row;
  row.SetButtons({kOk, kCancel, {320, 192, 380, 217}});
  EXPECT_EQ(row.Focused(), 0);
  constexpr KeyStep kSteps[] = {
      {DialogKey::Tab, false, 1, true},     {DialogKey::Tab, false, 2, true},   {DialogKey::Tab, false, 0, true},
      {DialogKey::Tab, true, 2, true},      {DialogKey::Tab, true, 1, true},    {DialogKey::Tab, true, 0, true},
      {DialogKey::Escape, false, 0, false}, {DialogKey::Other, true, 0, false},
  };
  int step = 0;
  for (const KeyStep& s : kSteps) {
    SCOPED_TRACE(testing::Message() << "step " << step++);
    const ButtonInput input = row.Key(s.key, s.shift);
    EXPECT_EQ(row.Focused(), s.focusAfter);
    EXPECT_EQ(input.changed, s.changed);
    EXPECT_EQ(input.clicked, kNone);
  }
}

TEST(PushButtonRow, TabOnALoneButtonChangesNothing) {
  PushButtonRow row;
  row.SetButtons({kOk});
  for (const bool shift : {false, true}) {
    const ButtonInput input = row.Key(DialogKey::Tab, shift);
    EXPECT_FALSE(input.changed);
    EXPECT_EQ(row.Focused(), 0);
  }
}

TEST(PushButtonRow, EnterAndSpaceClickTheFocusedButtonAndEscapeNothing) {
  struct Case {
    int tabs;
    DialogKey key;
    int clicked;
  };
  constexpr Case kCases[] = {
      {0, DialogKey::Enter, 0},     {0, DialogKey::Space, 0},      {1, DialogKey::Enter, 1},
      {1, DialogKey::Space, 1},     {0, DialogKey::Escape, kNone}, {1, DialogKey::Escape, kNone},
      {0, DialogKey::Other, kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tabs " << c.tabs << ", key " << static_cast<int>(c.key));
    PushButtonRow row = OkAndCancel();
    for (int i = 0; i < c.tabs; ++i) row.Key(DialogKey::Tab, false);
    EXPECT_EQ(row.Key(c.key, false).clicked, c.clicked);
  }
}

// A pointer gesture: press at one point, move through others, let go at the last.
struct Gesture {
  const char* what;
  std::vector<std::pair<int, int>> points;
  int clicked;
  int focusAfter;
};

TEST(PushButtonRow, AButtonIsClickedOnlyWhenLetGoOverTheButtonPressed) {
  const Gesture kGestures[] = {
      {"press and release on OK", {{130, 200}, {130, 200}}, 0, 0},
      {"on its last pixel", {{192, 216}, {192, 216}}, 0, 0},
      {"on Cancel", {{250, 200}, {250, 200}}, 1, 1},
      {"OK, let go outside", {{130, 200}, {10, 10}}, kNone, 0},
      {"OK, let go just past its edge", {{130, 200}, {193, 200}}, kNone, 0},
      {"OK, let go on Cancel", {{130, 200}, {250, 200}}, kNone, 0},
      {"Cancel, let go on OK", {{250, 200}, {130, 200}}, kNone, 1},
      {"OK, out and back again", {{130, 200}, {300, 230}, {131, 201}}, 0, 0},
      {"outside, let go on OK", {{10, 10}, {130, 200}}, kNone, 0},
      {"outside, let go on Cancel", {{10, 10}, {250, 200}}, kNone, 0},
  };
  for (const Gesture& g : kGestures) {
    SCOPED_TRACE(g.what);
    PushButtonRow row = OkAndCancel();
    EXPECT_EQ(row.Press(g.points.front().first, g.points.front().second).clicked, kNone);
    for (std::size_t i = 1; i + 1 < g.points.size(); ++i) {
      EXPECT_EQ(row.Motion(g.points[i].first, g.points[i].second).clicked, kNone);
    }
    EXPECT_EQ(row.Release(g.points.back().first, g.points.back().second).clicked, g.clicked);
    EXPECT_EQ(row.Focused(), g.focusAfter);
    EXPECT_FALSE(row.LooksPressed(0));
    EXPECT_FALSE(row.LooksPressed(1));
  }
}

TEST(PushButtonRow, PressedLookFollowsThePointerWhileHeld) {
  PushButtonRow row = OkAndCancel();
  struct Step {
    const char* what;
    int x, y;
    bool pressed;
    bool changed;
  };
  constexpr Step kSteps[] = {
      {"within OK", 140, 205, true, false},
      {"onto Cancel", 250, 200, false, true},
      {"outside", 5, 5, false, false},
      {"back on OK", 121, 193, true, true},
      {"past OK's bottom", 121, 217, false, true},
  };
  EXPECT_TRUE(row.Press(130, 200).changed);
  EXPECT_TRUE(row.LooksPressed(0));
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(row.Motion(s.x, s.y).changed, s.changed);
    EXPECT_EQ(row.LooksPressed(0), s.pressed);
    EXPECT_FALSE(row.LooksPressed(1));
  }
}

TEST(PushButtonRow, PointerThatHoldsNothingChangesNothing) {
  PushButtonRow row = OkAndCancel();
  EXPECT_FALSE(row.Motion(130, 200).changed);
  EXPECT_EQ(row.Release(130, 200).clicked, kNone);
  EXPECT_FALSE(row.Press(200, 200).changed);  // the gap between the buttons
  EXPECT_EQ(row.Release(200, 200).clicked, kNone);
}

TEST(PushButtonRow, AKeyClickLetsGoOfAHold) {
  PushButtonRow row = OkAndCancel();
  row.Press(250, 200);
  const ButtonInput input = row.Key(DialogKey::Space, false);
  EXPECT_EQ(input.clicked, 1);
  EXPECT_FALSE(row.LooksPressed(1));
  EXPECT_EQ(row.Release(250, 200).clicked, kNone);
}

TEST(PushButtonRow, TheSameButtonsAgainKeepFocusAndHold) {
  PushButtonRow row = OkAndCancel();
  row.Key(DialogKey::Tab, false);
  row.Press(250, 200);
  row.SetButtons({kOk, kCancel});
  EXPECT_EQ(row.Focused(), 1);
  EXPECT_TRUE(row.LooksPressed(1));
  row.SetButtons({kOk});
  EXPECT_EQ(row.Focused(), 0);
  EXPECT_FALSE(row.LooksPressed(0));
}

}  // namespace
