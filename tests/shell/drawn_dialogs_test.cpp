#include "shell/drawn_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dialog_ink.h"
#include "engine/program_texts.h"
#include "shell/dialog_look.h"
#include "shell/settings_session.h"

namespace {

using dialog_look::kFace;

// Every character a solid box on the baseline, in the middle of its advance;
// a blank is nothing. Text shows up as whole pixels of the text colour, with
// no font needed.
class BoxGlyphs final : public GlyphSource {
 public:
  FaceMetrics Metrics() const override { return {}; }
  GlyphImage Render(char32_t character, int emPx) override {
    GlyphImage glyph;
    glyph.advance = emPx * 2 / 3;
    if (character == U' ') return glyph;
    glyph.left = emPx / 12;
    glyph.width = std::max(1, emPx / 2);
    glyph.height = std::max(1, emPx * 3 / 4);
    glyph.top = glyph.height;
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height), 255);
    return glyph;
  }
};

class RecordingDesktop final : public SettingsDesktop {
 public:
  void UnloadDialog() override { ++unloads; }
  void EndProgram() override { ++ends; }
  int unloads = 0;
  int ends = 0;
};

constexpr PixelRect kOk{120, 192, 193, 217};
constexpr PixelRect kCancel{216, 192, 297, 217};

// The middle of a 96-dpi rectangle in device pixels, as a window reports a click.
int DeviceMiddle(int from, int to, double scale) { return static_cast<int>(std::floor((from + to) / 2.0 * scale)); }

// The dots of a focus rectangle inside a button, at 96 dpi.
int FocusDots(const PixelSurface& picture, const PixelRect& button) {
  const PixelRect ring{button.left + dialog_look::kFocusInset, button.top + dialog_look::kFocusInset,
                       button.right - dialog_look::kFocusInset, button.bottom - dialog_look::kFocusInset};
  int dots = 0;
  for (int x = ring.left; x < ring.right; ++x) {
    for (const int y : {ring.top, ring.bottom - 1}) {
      const PixelRect d = picture.ToDevice({x, y, x + 1, y + 1});
      if (picture.PixelAt(d.left, d.top) == dialog_look::kFocusMark) ++dots;
    }
  }
  return dots;
}

class DrawnSettingsDialog : public testing::Test {
 protected:
  BoxGlyphs glyphs_;
  RecordingDesktop desktop_;
  SettingsSession session_{desktop_};
};

TEST_F(DrawnSettingsDialog, FixedSizeAndTitleAtEveryScale) {
  struct Case {
    double scale;
    int width, height;
  };
  constexpr Case kCases[] = {{1.0, 340, 246}, {1.5, 510, 369}, {2.0, 680, 492}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale);
    SettingsDialogView view(session_, glyphs_, c.scale);
    EXPECT_EQ(view.Title(), "設定");
    EXPECT_EQ(view.DeviceWidth(), c.width);
    EXPECT_EQ(view.DeviceHeight(), c.height);
    EXPECT_EQ(view.Paint().DeviceWidth(), c.width);
  }
}

TEST_F(DrawnSettingsDialog, KeysMoveFocusAndClickTheFocusedButtonOnce) {
  struct Case {
    int tabs;
    DialogKey key;
    int unloads;
  };
  constexpr Case kCases[] = {
      {0, DialogKey::Enter, 1},  {1, DialogKey::Enter, 1},  {0, DialogKey::Space, 1}, {1, DialogKey::Space, 1},
      {0, DialogKey::Escape, 0}, {1, DialogKey::Escape, 0}, {0, DialogKey::Other, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "tabs " << c.tabs << ", key " << static_cast<int>(c.key));
    RecordingDesktop desktop;
    SettingsSession session(desktop);
    SettingsDialogView view(session, glyphs_);
    for (int i = 0; i < c.tabs; ++i) EXPECT_TRUE(view.KeyPress(DialogKey::Tab));
    EXPECT_EQ(view.Buttons().Focused(), c.tabs);
    EXPECT_FALSE(view.KeyPress(c.key));
    EXPECT_EQ(desktop.unloads, c.unloads);
    EXPECT_EQ(desktop.ends, 0);
  }
}

TEST_F(DrawnSettingsDialog, PointerInDevicePixelsClicksWhereTheButtonIsSeen) {
  for (const double scale : {1.0, 1.25, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    struct Case {
      PixelRect pressOn;
      PixelRect releaseOn;
      int unloads;
    };
    constexpr Case kCases[] = {{kOk, kOk, 1}, {kCancel, kCancel, 1}, {kOk, kCancel, 0}, {kCancel, {0, 0, 20, 20}, 0}};
    for (const Case& c : kCases) {
      RecordingDesktop desktop;
      SettingsSession session(desktop);
      SettingsDialogView view(session, glyphs_, scale);
      const int pressX = DeviceMiddle(c.pressOn.left, c.pressOn.right, scale);
      const int pressY = DeviceMiddle(c.pressOn.top, c.pressOn.bottom, scale);
      EXPECT_TRUE(view.PointerPress(pressX, pressY));
      view.PointerMotion(pressX + 1, pressY + 1);
      view.PointerRelease(DeviceMiddle(c.releaseOn.left, c.releaseOn.right, scale),
                          DeviceMiddle(c.releaseOn.top, c.releaseOn.bottom, scale));
      EXPECT_EQ(desktop.unloads, c.unloads);
    }
  }
}

TEST_F(DrawnSettingsDialog, ButtonEdgesHitWhereThePixelsArePainted) {
  // Scales where a button's edges fall on a device pixel, past one, and half way.
  for (const double scale : {1.0, 1.25, 1.5, 1.75}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    RecordingDesktop desktop;
    SettingsSession session(desktop);
    SettingsDialogView view(session, glyphs_, scale);
    const PixelRect device = view.Paint().ToDevice(kOk);
    // Just outside OK's painted left edge, then its first painted column; just
    // past its right edge, then its last column.
    EXPECT_FALSE(view.PointerPress(device.left - 1, device.top + 5));
    EXPECT_TRUE(view.PointerPress(device.left, device.top + 5));
    EXPECT_TRUE(view.PointerMotion(device.right, device.top + 5));
    EXPECT_TRUE(view.PointerMotion(device.right - 1, device.top + 5));
    EXPECT_TRUE(view.PointerMotion(device.right - 1, device.bottom));
    view.PointerRelease(device.right - 1, device.bottom - 1);
    EXPECT_EQ(desktop.unloads, 1);
  }
}

TEST_F(DrawnSettingsDialog, CloseRequestEndsTheProgramOnce) {
  SettingsDialogView view(session_, glyphs_);
  view.CloseRequest();
  view.CloseRequest();
  EXPECT_EQ(desktop_.ends, 1);
  EXPECT_EQ(desktop_.unloads, 0);
}

TEST_F(DrawnSettingsDialog, FocusRectangleMarksTheFocusedButtonOnly) {
  SettingsDialogView view(session_, glyphs_);
  EXPECT_GT(FocusDots(view.Paint(), kOk), 20);
  EXPECT_EQ(FocusDots(view.Paint(), kCancel), 0);
  view.KeyPress(DialogKey::Tab);
  EXPECT_EQ(FocusDots(view.Paint(), kOk), 0);
  EXPECT_GT(FocusDots(view.Paint(), kCancel), 20);
}

// All round the focus rectangle the dots are one size at every scale: at 1.5,
// one-pixel boxes came out two device pixels on one side and one on the other.
TEST_F(DrawnSettingsDialog, FocusDotsAreOneSizeAtEveryScale) {
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    SettingsDialogView view(session_, glyphs_, scale);
    const PixelSurface& picture = view.Paint();
    const PixelRect logical{kOk.left + dialog_look::kFocusInset, kOk.top + dialog_look::kFocusInset,
                            kOk.right - dialog_look::kFocusInset, kOk.bottom - dialog_look::kFocusInset};
    const PixelRect ring = picture.ToDevice(logical);
    // Where the last row and column of dots start on the device.
    const PixelRect lastDots = picture.ToDevice({logical.right - 1, logical.bottom - 1, logical.right, logical.bottom});
    // Runs of the focus mark along one device row or column of the ring's
    // sides, inside its corners.
    const auto runs = [&](int at, bool row) {
      std::vector<int> lengths;
      int length = 0;
      const int from = (row ? ring.left : ring.top) + picture.StrokeWidth();
      const int to = (row ? ring.right : ring.bottom) - picture.StrokeWidth();
      for (int i = from; i <= to; ++i) {
        if (i < to && (row ? picture.PixelAt(i, at) : picture.PixelAt(at, i)) == dialog_look::kFocusMark) {
          ++length;
        } else if (length > 0) {
          lengths.push_back(length);
          length = 0;
        }
      }
      return lengths;
    };
    for (const auto& [at, row] : {std::pair{ring.top, true}, std::pair{lastDots.top, true}, std::pair{ring.left, false},
                                  std::pair{lastDots.left, false}}) {
      const std::vector<int> lengths = runs(at, row);
      EXPECT_GT(lengths.size(), 3u) << (row ? "row " : "column ") << at;
      for (const int length : lengths) EXPECT_EQ(length, picture.StrokeWidth()) << (row ? "row " : "column ") << at;
    }
  }
}

// A raised edge is two rings, each as thick on all four sides at every scale:
// at 1.25 one-pixel boxes came out one device pixel on some sides and two on
// others.
TEST_F(DrawnSettingsDialog, ButtonEdgesAreEquallyThickAllRound) {
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    SettingsDialogView view(session_, glyphs_, scale);  // focus on OK: Cancel plain
    const PixelSurface& picture = view.Paint();
    const PixelRect d = picture.ToDevice(kCancel);
    const int midX = (d.left + d.right) / 2;
    const int midY = (d.top + d.bottom) / 2;
    // How many device pixels of this colour lie along the line from the edge
    // inwards, over the first few.
    const auto thickness = [&](Colour colour, int x, int y, int dx, int dy) {
      int n = 0;
      for (int i = 0; i < 8; ++i) n += picture.PixelAt(x + i * dx, y + i * dy) == colour ? 1 : 0;
      return n;
    };
    const int w = picture.StrokeWidth();
    EXPECT_EQ(thickness(dialog_look::kHighlight, midX, d.top, 0, 1), w) << "top";
    EXPECT_EQ(thickness(dialog_look::kHighlight, d.left, midY, 1, 0), w) << "left";
    EXPECT_EQ(thickness(dialog_look::kDarkShadow, midX, d.bottom - 1, 0, -1), w) << "bottom";
    EXPECT_EQ(thickness(dialog_look::kDarkShadow, d.right - 1, midY, -1, 0), w) << "right";
    EXPECT_EQ(thickness(dialog_look::kLight, midX, d.top, 0, 1), w) << "inner top";
    EXPECT_EQ(thickness(dialog_look::kLight, d.left, midY, 1, 0), w) << "inner left";
    EXPECT_EQ(thickness(dialog_look::kShadow, midX, d.bottom - 1, 0, -1), w) << "inner bottom";
    EXPECT_EQ(thickness(dialog_look::kShadow, d.right - 1, midY, -1, 0), w) << "inner right";
  }
}

TEST_F(DrawnSettingsDialog, APressedButtonLooksSunkenUntilThePointerLeaves) {
  SettingsDialogView view(session_, glyphs_, 2.0);
  const auto okPixels = [&] {
    const PixelSurface& picture = view.Paint();
    const PixelRect d = picture.ToDevice(kOk);
    std::vector<Colour> pixels;
    for (int y = d.top; y < d.bottom; ++y) {
      for (int x = d.left; x < d.right; ++x) pixels.push_back(picture.PixelAt(x, y));
    }
    return pixels;
  };
  // Just inside the focus outline: the raised edge's light, or the sunken
  // edge's shadow.
  const auto innerEdge = [&] {
    const PixelSurface& picture = view.Paint();
    const PixelRect d = picture.ToDevice({kOk.left + 1, kOk.top + 1, kOk.left + 2, kOk.top + 2});
    return picture.PixelAt(d.left, d.top);
  };
  const std::vector<Colour> released = okPixels();
  EXPECT_GT(innerEdge().red, kFace.red);
  const int x = DeviceMiddle(kOk.left, kOk.right, 2.0);
  const int y = DeviceMiddle(kOk.top, kOk.bottom, 2.0);
  EXPECT_TRUE(view.PointerPress(x, y));
  EXPECT_NE(okPixels(), released);
  EXPECT_LT(innerEdge().red, kFace.red);
  EXPECT_TRUE(view.PointerMotion(0, 0));
  EXPECT_EQ(okPixels(), released);
  EXPECT_TRUE(view.PointerMotion(x, y));
  EXPECT_NE(okPixels(), released);
}

TEST_F(DrawnSettingsDialog, EveryControlPaintsInsideItsRectangleAndOnlyThere) {
  const std::vector<PixelRect> rects = ControlRects();
  for (const double scale : {1.0, 1.25, 2.0}) {
    SettingsDialogView view(session_, glyphs_, scale);
    const int x = DeviceMiddle(kCancel.left, kCancel.right, scale);
    const int y = DeviceMiddle(kCancel.top, kCancel.bottom, scale);
    // Focus on OK; then on Cancel, held down.
    for (const bool pressed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << (pressed ? ", Cancel pressed" : ""));
      if (pressed) view.PointerPress(x, y);
      const PixelSurface& picture = view.Paint();
      EXPECT_EQ(InkOutside(picture, rects), 0);
      for (const PixelRect& r : rects) EXPECT_GT(InkIn(picture, picture.ToDevice(r)).count, 0);
    }
  }
}

TEST_F(DrawnSettingsDialog, ButtonCaptionsAreCentred) {
  SettingsDialogView view(session_, glyphs_);
  view.KeyPress(DialogKey::Tab);  // no focus marks on OK
  const PixelSurface& picture = view.Paint();
  // Inside the raised edge, only the caption is ink.
  const Ink ink = InkIn(picture, {kOk.left + 2, kOk.top + 2, kOk.right - 2, kOk.bottom - 2});
  ASSERT_GT(ink.count, 0);
  EXPECT_LE(std::abs((ink.bounds.left - kOk.left) - (kOk.right - ink.bounds.right)), 1);
}

class DrawnMessageBox : public testing::Test {
 protected:
  BoxGlyphs glyphs_;
};

// A click on the box, held at one point and let go at another, in pixels from
// the middle of its OK button.
void Click(MessageBoxView& box, int pressDx, int releaseDx) {
  const PixelRect ok = box.Buttons().Rect(0);
  const int x = (ok.left + ok.right) / 2;
  const int y = (ok.top + ok.bottom) / 2;
  box.PointerPress(x + pressDx, y);
  box.PointerRelease(x + releaseDx, y);
}

TEST_F(DrawnMessageBox, EndsOnOkEnterSpaceAndCloseOnly) {
  // Far enough from the middle of OK to be beside it, not so far as to leave the box.
  constexpr int kBeside = 45;
  struct Case {
    const char* what;
    void (*act)(MessageBoxView&);
    bool done;
  };
  const Case kCases[] = {
      {"Enter", [](MessageBoxView& box) { box.KeyPress(DialogKey::Enter); }, true},
      {"Space", [](MessageBoxView& box) { box.KeyPress(DialogKey::Space); }, true},
      {"Escape", [](MessageBoxView& box) { box.KeyPress(DialogKey::Escape); }, false},
      {"Shift+Tab", [](MessageBoxView& box) { box.KeyPress(DialogKey::Tab, true); }, false},
      {"click on OK", [](MessageBoxView& box) { Click(box, 0, 0); }, true},
      {"click beside OK", [](MessageBoxView& box) { Click(box, -kBeside, -kBeside); }, false},
      {"press on OK, let go beside", [](MessageBoxView& box) { Click(box, 0, kBeside); }, false},
      {"close button", [](MessageBoxView& box) { box.CloseRequest(); }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    MessageBoxView box(texts::kPasswordMessage, texts::kProgramTitle, glyphs_);
    c.act(box);
    EXPECT_EQ(box.IsDone(), c.done);
  }
}

TEST_F(DrawnMessageBox, SizeFollowsTheTextWithOkCentredBelowIt) {
  const std::string text(texts::kPasswordMessage);
  MessageBoxView box(text, texts::kProgramTitle, glyphs_);
  MessageBoxView longer(text + "ああ", texts::kProgramTitle, glyphs_);
  EXPECT_EQ(box.Title(), "Velmoraq");
  // Two more characters of the fake face's advance, 8 pixels each.
  EXPECT_EQ(longer.DeviceWidth() - box.DeviceWidth(), 16);
  EXPECT_EQ(longer.DeviceHeight(), box.DeviceHeight());

  const PixelSurface& picture = box.Paint();
  const PixelRect ok = box.Buttons().Rect(0);
  EXPECT_LE(std::abs(ok.left - (box.DeviceWidth() - ok.right)), 1);
  EXPECT_LT(ok.bottom, box.DeviceHeight());
  EXPECT_TRUE(box.Buttons().IsFocused(0));
  EXPECT_GT(FocusDots(picture, ok), 20);

  const Ink textInk = InkIn(picture, {0, 0, box.DeviceWidth(), ok.top});
  ASSERT_GT(textInk.count, 0);
  // Well clear of the frame, as a desktop's message box sets its text.
  EXPECT_GE(textInk.bounds.left, 12);
  EXPECT_GE(textInk.bounds.top, 12);
  EXPECT_LE(std::abs(textInk.bounds.left - (box.DeviceWidth() - textInk.bounds.right)), 2);
  // Nothing but the text above the button, and nothing beside or below it.
  EXPECT_EQ(InkOutside(picture, {{0, 0, kWholeWidth, ok.top}, ok}), 0);
}

TEST_F(DrawnMessageBox, ANewScaleLaysTheBoxOutAsIfMadeAtIt) {
  MessageBoxView box(texts::kPasswordMessage, texts::kProgramTitle, glyphs_);
  EXPECT_FALSE(box.SetScale(1.0));
  // At 1.1 the face's rounded advances make the text narrower than at 1.
  constexpr double kScale = 1.1;
  const MessageBoxView made(texts::kPasswordMessage, texts::kProgramTitle, glyphs_, kScale);
  EXPECT_TRUE(box.SetScale(kScale));
  EXPECT_EQ(box.DeviceWidth(), made.DeviceWidth());
  EXPECT_EQ(box.DeviceHeight(), made.DeviceHeight());
  EXPECT_EQ(box.Buttons().Rect(0), made.Buttons().Rect(0));

  const PixelRect okPx = box.Buttons().Rect(0);
  const PixelSurface& picture = box.Paint();
  const PixelRect ok = picture.ToDevice(okPx);
  EXPECT_EQ(InkOutside(picture, {{0, 0, kWholeWidth, okPx.top}, okPx}), 0);
  EXPECT_TRUE(box.PointerPress((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2));
  box.PointerRelease((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
  EXPECT_TRUE(box.IsDone());
}

}  // namespace
