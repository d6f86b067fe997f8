#include <gtest/gtest.h>

#include <vector>

#include "dialog_ink.h"
#include "engine/program_texts.h"
#include "platform/fonts/freetype_glyphs.h"
#include "shell/drawn_dialogs.h"
#include "shell/settings_session.h"

// The drawn dialogs with the built-in font rather than boxes: its real glyphs,
// with their side bearings, descenders and rounded advances, must still fit
// the fixed rectangles of the settings dialog and the box measured for the
// message.
namespace {

class NoDesktop final : public SettingsDesktop {
 public:
  void UnloadDialog() override {}
  void EndProgram() override {}
};

class DialogsInTheBuiltInFont : public testing::TestWithParam<double> {
 protected:
  void SetUp() override { ASSERT_TRUE(glyphs_.IsOpen()); }

  FreeTypeGlyphs glyphs_;
};

TEST_P(DialogsInTheBuiltInFont, SettingsTextStaysInsideEveryControl) {
  NoDesktop desktop;
  SettingsSession session(desktop);
  SettingsDialogView view(session, glyphs_, GetParam());
  const std::vector<PixelRect> rects = ControlRects();
  for (const bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "OK pressed" : "OK focused");
    if (pressed) {
      const PixelRect ok = view.Paint().ToDevice(rects[3]);
      view.PointerPress((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    }
    const PixelSurface& picture = view.Paint();
    EXPECT_EQ(InkOutside(picture, rects), 0);
    for (const PixelRect& r : rects) EXPECT_GT(InkIn(picture, picture.ToDevice(r)).count, 0);
  }
}

TEST_P(DialogsInTheBuiltInFont, MessageFitsItsBoxAboveOk) {
  MessageBoxView box(texts::kPasswordMessage, texts::kProgramTitle, glyphs_, GetParam());
  const PixelSurface& picture = box.Paint();
  const PixelRect ok = box.Buttons().Rect(0);
  const PixelRect okDevice = picture.ToDevice(ok);
  EXPECT_EQ(InkOutside(picture, {{0, 0, kWholeWidth, ok.top}, ok}), 0);
  const Ink text = InkIn(picture, {0, 0, picture.DeviceWidth(), okDevice.top});
  ASSERT_GT(text.count, 0);
  // Clear of the frame by more than a few pixels on every side.
  const int margin = static_cast<int>(8 * GetParam());
  EXPECT_GE(text.bounds.left, margin);
  EXPECT_GE(text.bounds.top, margin);
  EXPECT_LE(text.bounds.right, picture.DeviceWidth() - margin);
  EXPECT_LE(text.bounds.bottom, okDevice.top - margin);
}

INSTANTIATE_TEST_SUITE_P(Scales, DialogsInTheBuiltInFont, testing::Values(1.0, 1.25, 1.5, 2.0));

}  // namespace
