#include "shell/dialog_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/dialog_look.h"
#include "shell/drawn_dialogs.h"

namespace {

// Every character a solid box; enough for a title and a caption to show.
class BoxGlyphs final : public GlyphSource {
 public:
  FaceMetrics Metrics() const override { return {}; }
  GlyphImage Render(char32_t character, int emPx) override {
    GlyphImage glyph;
    glyph.advance = emPx * 2 / 3;
    if (character == U' ') return glyph;
    glyph.width = std::max(1, emPx / 2);
    glyph.height = std::max(1, emPx * 3 / 4);
    glyph.top = glyph.height;
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height), 255);
    return glyph;
  }
};

int Middle(int from, int to) { return (from + to) / 2; }

class FramedMessageBox : public testing::TestWithParam<double> {
 protected:
  BoxGlyphs glyphs_;
  MessageBoxView box_{"no password", "Velmoraq", glyphs_, GetParam()};
  DialogFrame frame_{box_, glyphs_};
};

// The frame adds its border all round and the title bar on top, and inside it
// the dialog's own picture stands pixel for pixel.
TEST_P(FramedMessageBox, HoldsTheDialogsPictureInsideItsBorderAndTitleBar) {
  const double scale = GetParam();
  const PixelRect content = frame_.ContentArea();
  EXPECT_EQ(content.Width(), box_.DeviceWidth());
  EXPECT_EQ(content.Height(), box_.DeviceHeight());
  const auto device = [scale](int px) { return static_cast<int>(px * scale); };
  EXPECT_EQ(content.left, device(DialogFrame::kBorderPx));
  EXPECT_EQ(content.top, device(DialogFrame::kBorderPx + DialogFrame::kTitleBarPx));
  EXPECT_EQ(frame_.DeviceWidth(), box_.DeviceWidth() + device(2 * DialogFrame::kBorderPx));
  EXPECT_EQ(frame_.DeviceHeight(), box_.DeviceHeight() + device(2 * DialogFrame::kBorderPx + DialogFrame::kTitleBarPx));

  const PixelSurface& framed = frame_.Paint();
  const PixelSurface& inner = box_.Paint();
  int differing = 0;
  for (int y = 0; y < inner.DeviceHeight(); ++y) {
    for (int x = 0; x < inner.DeviceWidth(); ++x) {
      differing += framed.PixelAt(content.left + x, content.top + y) != inner.PixelAt(x, y) ? 1 : 0;
    }
  }
  EXPECT_EQ(differing, 0);
  // The title is written on the bar; the close box is inside the bar, at the right.
  const PixelRect close = frame_.CloseBox();
  EXPECT_LE(close.bottom, content.top);
  EXPECT_GT(close.left, frame_.DeviceWidth() / 2);
  int titleInk = 0;
  for (int y = device(DialogFrame::kBorderPx); y < content.top; ++y) {
    for (int x = 0; x < close.left; ++x) titleInk += framed.PixelAt(x, y) == dialog_look::kText ? 1 : 0;
  }
  EXPECT_GT(titleInk, 20);
}

// The close box closes the dialog as a window's close button does: on the
// release, and only when the pointer is still over it; a press that slides off
// is taken back.
TEST_P(FramedMessageBox, TheCloseBoxClosesOnReleaseOverIt) {
  const PixelRect close = frame_.CloseBox();
  const int x = Middle(close.left, close.right);
  const int y = Middle(close.top, close.bottom);
  const auto size = static_cast<std::ptrdiff_t>(frame_.DeviceWidth()) * frame_.DeviceHeight();
  const std::vector<std::uint32_t> before(frame_.Paint().Pixels(), frame_.Paint().Pixels() + size);
  const DialogFrame::PressAnswer press = frame_.PointerPress(x, y);
  EXPECT_TRUE(press.changed) << "the close box does not look pressed";
  EXPECT_FALSE(press.startMove);
  EXPECT_TRUE(frame_.PointerMotion(x, close.bottom + 5));
  EXPECT_TRUE(frame_.PointerRelease(x, close.bottom + 5));
  EXPECT_FALSE(box_.IsDone());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), frame_.Paint().Pixels())) << "the close box stayed sunken";

  frame_.PointerPress(x, y);
  EXPECT_FALSE(box_.IsDone()) << "closed on the press";
  EXPECT_FALSE(frame_.PointerRelease(x, y));
  EXPECT_TRUE(box_.IsDone());
}

// A press on the title bar, beside the close box, moves the window and does
// nothing else; a press in the dialog never does.
TEST_P(FramedMessageBox, ThePressOnTheTitleBarMovesTheWindow) {
  const PixelRect content = frame_.ContentArea();
  const PixelRect close = frame_.CloseBox();
  for (const int x : {content.left + 2, Middle(0, close.left), close.left - 2, close.right + 1}) {
    SCOPED_TRACE(x);
    const DialogFrame::PressAnswer press = frame_.PointerPress(x, Middle(0, content.top));
    EXPECT_TRUE(press.startMove);
    EXPECT_FALSE(press.changed);
  }
  EXPECT_FALSE(frame_.PointerPress(Middle(content.left, content.right), content.top + 2).startMove);
  EXPECT_FALSE(box_.IsDone());
}

// The dialog gets the pointer in its own device pixels: a click on OK where the
// frame shows it ends the box, and one beside it does not.
TEST_P(FramedMessageBox, AClickInsideReachesTheDialogWhereItIsSeen) {
  const PixelRect content = frame_.ContentArea();
  const PixelRect ok = box_.Paint().ToDevice(box_.Buttons().Rect(0));
  const int x = content.left + Middle(ok.left, ok.right);
  const int y = content.top + Middle(ok.top, ok.bottom);
  frame_.PointerPress(x, content.top + ok.top - 4);
  frame_.PointerRelease(x, content.top + ok.top - 4);
  EXPECT_FALSE(box_.IsDone());
  EXPECT_TRUE(frame_.PointerPress(x, y).changed);
  EXPECT_FALSE(frame_.PointerRelease(x, y));
  EXPECT_TRUE(box_.IsDone());
}

INSTANTIATE_TEST_SUITE_P(Scales, FramedMessageBox, testing::Values(1.0, 2.0));

}  // namespace
