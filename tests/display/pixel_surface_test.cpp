#include "display/pixel_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "display/layout.h"
#include "display/match_cycle.h"
#include "display/pixel_rules.h"
#include "engine/engine_state.h"

namespace {

constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};

// Every character is a solid block half an em wide and as tall as the em's
// ascent, standing on the baseline and one pixel right of the pen; '.' is a
// single pixel of half coverage. Counts what it is asked for.
class BlockGlyphs final : public GlyphSource {
 public:
  FaceMetrics Metrics() const override { return {.unitsPerEm = 1000, .typoAscender = 880, .lineHeightUnits = 1500}; }
  GlyphImage Render(char32_t character, int emPx) override {
    ++renders[{character, emPx}];
    GlyphImage glyph;
    glyph.advance = emPx;
    if (character == U' ') return glyph;
    if (character == U'.') {
      glyph = {.left = 0, .top = 1, .width = 1, .height = 1, .advance = emPx, .coverage = {128}};
      return glyph;
    }
    glyph.left = 1;
    glyph.width = emPx / 2;
    glyph.height = emPx * 880 / 1000;
    glyph.top = glyph.height;
    glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height), 255);
    return glyph;
  }
  std::map<std::pair<char32_t, int>, int> renders;
};

class PixelSurfaceTest : public testing::Test {
 protected:
  // The pixels of the picture in this colour.
  int Count(const PixelSurface& s, Colour colour) const {
    int n = 0;
    for (int y = 0; y < s.DeviceHeight(); ++y) {
      for (int x = 0; x < s.DeviceWidth(); ++x) n += s.PixelAt(x, y) == colour ? 1 : 0;
    }
    return n;
  }
  // The smallest rectangle holding every pixel of this colour.
  PixelRect Bounds(const PixelSurface& s, Colour colour) const {
    PixelRect r{s.DeviceWidth(), s.DeviceHeight(), 0, 0};
    for (int y = 0; y < s.DeviceHeight(); ++y) {
      for (int x = 0; x < s.DeviceWidth(); ++x) {
        if (s.PixelAt(x, y) != colour) continue;
        r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
      }
    }
    return r;
  }

  BlockGlyphs glyphs;
};

// Boxes include their far edges, scaled to the device with the same rounding
// for every edge, so boxes that touch in 96-dpi pixels touch on any device.
TEST_F(PixelSurfaceTest, BoxesCoverTheirCornersAtEveryScale) {
  struct Case {
    double scale;
    PixelRect device;
  };
  for (const Case& c : {Case{1.0, {10, 20, 15, 24}}, Case{2.0, {20, 40, 30, 48}}, Case{1.5, {15, 30, 23, 36}}}) {
    SCOPED_TRACE(c.scale);
    PixelSurface surface(glyphs, {100, 80, c.scale});
    surface.FillBox(10.7f, 20.2f, 14.0f, 23.9f, kRed);
    EXPECT_EQ(Bounds(surface, kRed), c.device);
    EXPECT_EQ(Count(surface, kRed), c.device.Width() * c.device.Height());
  }
  PixelSurface surface(glyphs, {100, 80, 1.5});
  surface.FillBox(0, 0, 10, 9, kRed);
  surface.FillBox(11, 0, 20, 9, kBlue);
  EXPECT_EQ(Bounds(surface, kRed).right, Bounds(surface, kBlue).left) << "a seam or an overlap";
  EXPECT_EQ(Count(surface, kRed) + Count(surface, kBlue), Bounds(surface, kBlue).right * 15);
}

TEST_F(PixelSurfaceTest, LinesStopShortOfTheirSecondEndInTheirOwnColourOrTheDrawingOne) {
  PixelSurface surface(glyphs, {50, 50});
  surface.SetDrawingColour(kBlue);
  surface.DrawLine(5, 5, 15, 5, kRed);
  EXPECT_EQ(Bounds(surface, kRed), (PixelRect{5, 5, 15, 6}));
  surface.DrawLine(20, 30, 20, 10);
  EXPECT_EQ(Bounds(surface, kBlue), (PixelRect{20, 11, 21, 31}));
  surface.DrawLine(40, 40, 40, 40, kRed);
  EXPECT_EQ(Count(surface, kRed), 10) << "a line of no length painted";
  // A slanted line paints its pixels but not its last one.
  PixelSurface slanted(glyphs, {50, 50});
  slanted.DrawLine(0, 0, 10, 5, kRed);
  EXPECT_EQ(Count(slanted, kRed), 10);
  EXPECT_EQ(slanted.PixelAt(10, 5), kBlack);
}

// Runs of one colour along a device row (or column): where each starts, and how
// long it is.
struct ColourRun {
  int start, length;
};
std::vector<ColourRun> RunsAlong(const PixelSurface& s, Colour colour, int at, bool row) {
  std::vector<ColourRun> runs;
  const int end = row ? s.DeviceWidth() : s.DeviceHeight();
  for (int i = 0; i < end; ++i) {
    const bool in = (row ? s.PixelAt(i, at) : s.PixelAt(at, i)) == colour;
    if (!in) continue;
    if (!runs.empty() && runs.back().start + runs.back().length == i) {
      ++runs.back().length;
    } else {
      runs.push_back({i, 1});
    }
  }
  return runs;
}

// A grid of lines 30 pixels apart and a row of dots 2 apart, at a fractional
// origin, as the board and a focus rectangle draw them: at every scale all
// lines of the grid are equally thick, all dots the same size, and each stands
// within a device pixel of where the scale puts it, so the spacing errors are
// spread evenly rather than piled up.
TEST_F(PixelSurfaceTest, LinesAndPointsKeepOneThicknessAtEveryScale) {
  constexpr float kOrigin = 3.4f;
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale);
    PixelSurface surface(glyphs, {360, 360, scale});
    const int thickness = surface.StrokeWidth();
    EXPECT_EQ(thickness, std::max(1, static_cast<int>(std::lround(scale))));
    for (int k = 1; k <= 10; ++k) {
      const auto at = kOrigin + static_cast<float>(28 + 30 * k);
      surface.DrawLine(at, kOrigin + 58, at, kOrigin + 328, kRed);
      surface.DrawLine(kOrigin + 58, at, kOrigin + 328, at, kBlue);
    }
    surface.SetDrawingColour(kRed);
    for (int i = 0; i < 20; ++i) surface.PlotPoint(kOrigin + static_cast<float>(2 * i), kOrigin + 345);

    const auto check = [&](const std::vector<ColourRun>& runs, std::size_t count, double step, const char* what) {
      SCOPED_TRACE(what);
      ASSERT_EQ(runs.size(), count);
      for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_EQ(runs[k].length, thickness) << "number " << k;
        EXPECT_LT(std::abs(runs[k].start - runs[0].start - static_cast<double>(k) * step * scale), 1.0)
            << "number " << k;
      }
    };
    const auto middle = static_cast<int>(200 * scale);
    check(RunsAlong(surface, kRed, middle, true), 10, 30, "upright lines");
    check(RunsAlong(surface, kBlue, middle, false), 10, 30, "level lines");
    // The dots' row starts where the scale puts their 96-dpi row, at 348.
    check(RunsAlong(surface, kRed, static_cast<int>(std::lround(348 * scale)), true), 20, 2, "dots");
  }
}

// What lies off the surface is clipped; nothing there may crash the saver, not
// even a coordinate that is no number.
TEST_F(PixelSurfaceTest, DrawingOffTheSurfaceIsClipped) {
  PixelSurface surface(glyphs, {40, 30, 2.0});
  surface.SetDrawingColour(kRed);
  surface.FillBox(-1e30f, -5, 5, 1e30f, kRed);
  EXPECT_EQ(Bounds(surface, kRed), (PixelRect{0, 0, 12, 60}));
  surface.PlotPoint(1e9f, -1e9f);
  surface.PrintItems({"先手"});
  surface.PlotPoint(std::numeric_limits<float>::quiet_NaN(), 70);
  surface.PrintItems({12345});
  surface.PlotPoint(35, 25);
  surface.PrintItems({"先手後手先手後手"});  // runs past the right and bottom edges
  EXPECT_EQ(surface.PixelAt(79, 59), kRed);
}

TEST_F(PixelSurfaceTest, APointIsOnePixelAndWhereTheNextPrintStarts) {
  PixelSurface surface(glyphs, {100, 60});
  surface.SetDrawingColour(kRed);
  surface.SetFontSize(17.0f);  // an em of 23 pixels
  surface.PlotPoint(30.5f, 10.5f);
  EXPECT_EQ(Count(surface, kRed), 1);
  EXPECT_EQ(surface.PixelAt(30, 10), kRed);
  surface.PrintItems({"先"});
  // The cell's margin of one pixel at the left; the baseline one pixel below
  // the em's ascent of 20 (880 / 1000 of 23).
  const int baseline = 10 + kCellMarginPx + EmAscentPixels(23, 880, 1000);
  EXPECT_EQ(Bounds(surface, kRed), (PixelRect{30, 10, 30 + kCellMarginPx + 1 + 11, baseline}));
  EXPECT_EQ(baseline, 31);
}

// Only the strokes are painted: full coverage is exactly the drawing colour,
// partial coverage mixes with what was beneath, and the rest keeps it.
TEST_F(PixelSurfaceTest, TextMixesItsEdgesWithWhatLiesBeneath) {
  PixelSurface surface(glyphs, {100, 60});
  surface.FillBox(0, 0, 99, 59, kBlue);
  surface.SetDrawingColour(kRed);
  surface.SetFontSize(17.0f);
  surface.PlotPoint(10, 10);
  surface.PrintItems({"a."});
  EXPECT_EQ(surface.PixelAt(12, 20), kRed);
  // '.' stands one em on, its one pixel just above the baseline.
  EXPECT_EQ(surface.PixelAt(10 + kCellMarginPx + 23, 30), (Colour{128, 0, 127}));
  EXPECT_EQ(surface.PixelAt(12 + 11, 20), kBlue) << "the text painted its background";
}

TEST_F(PixelSurfaceTest, NumbersPrintWithTheirBlanksAndTheNextLineStartsAtTheLeft) {
  PixelSurface surface(glyphs, {300, 100});
  surface.SetDrawingColour(kRed);
  surface.SetFontSize(17.0f);
  surface.PlotPoint(50, 10);
  surface.PrintItems({7, "歩"});  // " 7 歩": blocks at the second and fourth ems
  EXPECT_EQ(Bounds(surface, kRed), (PixelRect{50, 10, 50 + kCellMarginPx + 3 * 23 + 1 + 11, 31}));
  surface.PrintItems({"x"});   // no point before it: the line under the last, at x = 0
  const int lineSpacing = 35;  // 1500 / 1000 of 23, rounded
  EXPECT_EQ(surface.PixelAt(2, 10 + lineSpacing + 1 + 20 - 1), kRed);
  EXPECT_EQ(surface.TextWidthPx(" 7 歩"), kCellMarginPx + 4 * 23);
}

// At twice the density the glyphs are rasterised at twice the em, not stretched,
// and come from the glyph source once per character and size.
TEST_F(PixelSurfaceTest, GlyphsAreRasterisedAtTheDeviceSizeOnce) {
  PixelSurface surface(glyphs, {100, 60, 2.0});
  surface.SetDrawingColour(kRed);
  surface.SetFontSize(17.0f);
  for (int i = 0; i < 3; ++i) {
    surface.PlotPoint(10, 10);
    surface.PrintItems({"先先"});
  }
  EXPECT_EQ(glyphs.renders, (std::map<std::pair<char32_t, int>, int>{{{U'先', 46}, 1}}));
  // The glyph stands on the baseline at twice 31 and is 40 device pixels tall
  // (880 / 1000 of 46), not twice the 20 of its 96-dpi size rounded.
  for (const auto& [y, inked] : {std::pair{21, false}, {22, true}, {61, true}, {62, false}}) {
    EXPECT_EQ(surface.PixelAt(30, y) == kRed, inked) << "row " << y;
  }
  surface.SetFontSize(12.0f);
  surface.PlotPoint(10, 10);
  surface.PrintItems({"先"});
  EXPECT_EQ(glyphs.renders.size(), 2u);
}

// A clear paints all black and moves the text position home; colour and font
// size stay. A new size waits for it, so no game is drawn across two sizes.
TEST_F(PixelSurfaceTest, ANewSizeIsTakenAtTheNextClear) {
  PixelSurface surface(glyphs, {100, 60});
  surface.SetDrawingColour(kRed);
  surface.SetFontSize(17.0f);
  surface.FillBox(0, 0, 99, 59, kBlue);
  surface.RequestSize({200, 120, 2.0});
  EXPECT_EQ(surface.ScreenWidthPx(), 100.0f);
  EXPECT_EQ(surface.DeviceWidth(), 100);
  surface.PlotPoint(5, 5);
  EXPECT_EQ(surface.PixelAt(5, 5), kRed);

  surface.ClearSurface();
  EXPECT_EQ(surface.ScreenWidthPx(), 200.0f);
  EXPECT_EQ(surface.ScreenHeightPx(), 120.0f);
  EXPECT_EQ(surface.DeviceWidth(), 400);
  EXPECT_EQ(surface.DeviceHeight(), 240);
  EXPECT_EQ(Count(surface, kBlack), 400 * 240);
  surface.PrintItems({"先"});  // from (0, 0), in the kept colour, at the kept size
  EXPECT_EQ(Bounds(surface, kRed), (PixelRect{3, 2, 26, 42}));

  // Asking for the size it has, after another, leaves it as it is.
  surface.RequestSize({300, 300});
  surface.RequestSize({200, 120, 2.0});
  surface.ClearSurface();
  EXPECT_EQ(surface.DeviceWidth(), 400);
  EXPECT_EQ(Count(surface, kBlack), 400 * 240);
}

// A screen that was shown the picture once and since then only the changes
// the surface reported.
class ScreenOfChanges {
 public:
  void ShowChanges(PixelSurface& surface) {
    const std::vector<PixelRect> changes = surface.TakeChanges();
    if (width_ != surface.DeviceWidth()) {
      EXPECT_FALSE(changes.empty()) << "a new size changes all";
      width_ = surface.DeviceWidth();
      pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(surface.DeviceHeight()),
                     Colour{1, 2, 3});
    }
    for (const PixelRect& r : changes) {
      EXPECT_TRUE(Contains({0, 0, surface.DeviceWidth(), surface.DeviceHeight()}, r));
      for (int y = std::max(r.top, 0); y < std::min(r.bottom, surface.DeviceHeight()); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, width_); ++x) At(x, y) = surface.PixelAt(x, y);
      }
    }
  }
  int WrongPixels(const PixelSurface& surface) {
    int wrong = 0;
    for (int y = 0; y < surface.DeviceHeight(); ++y) {
      for (int x = 0; x < width_; ++x) wrong += At(x, y) == surface.PixelAt(x, y) ? 0 : 1;
    }
    return wrong;
  }

 private:
  Colour& At(int x, int y) {
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
  }

  int width_ = 0;
  std::vector<Colour> pixels_;
};

// After every take that screen shows the picture exactly. Boxes overlap,
// glyphs are erased and printed again as they were or elsewhere, lines cross
// boxes, the picture is cleared and takes a new size.
TEST_F(PixelSurfaceTest, AScreenSentOnlyTheChangesShowsThePictureAfterEveryTake) {
  for (const double scale : {1.0, 1.5}) {
    SCOPED_TRACE(scale);
    PixelSurface surface(glyphs, {130, 90, scale});
    surface.KeepChanges();
    ScreenOfChanges screen;
    screen.ShowChanges(surface);
    std::uint32_t seed = 12345;
    const auto next = [&](int n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE(round);
      // Neighbouring boxes overlap, and now and then take a colour of their own.
      const Colour colours[] = {kBlack, kRed, kBlue, Colour{0, 200, 0}};
      for (int box = 0; box < 6; ++box) {
        const float x = static_cast<float>(10 + 20 * box + (round % 7 == box ? next(8) : 0));
        surface.FillBox(x, 10, x + 25, 40, colours[round % 5 == 0 ? next(4) : box % 4]);
        surface.PlotPoint(x - 1, 9);
        surface.PrintItems({round % 3 == box % 3 ? "先." : "後"});
      }
      // Prints and lines over what is there, erased by nothing.
      surface.PlotPoint(static_cast<float>(next(110)), static_cast<float>(30 + next(20)));
      surface.PrintItems({next(2) == 0 ? "先" : "."});
      surface.DrawLine(0, static_cast<float>(next(90)), 129, static_cast<float>(next(90)), kRed);
      surface.FillBox(static_cast<float>(next(120)), 50, static_cast<float>(next(130)), 80, colours[next(4)]);
      if (round % 11 == 10) surface.FillDevice({0, 0, surface.DeviceWidth(), surface.DeviceHeight()}, kBlack);
      if (round % 13 == 12) {
        surface.RequestSize({round % 2 == 0 ? 120 : 130, 90, scale});
        surface.ClearSurface();
      }
      screen.ShowChanges(surface);
      EXPECT_EQ(screen.WrongPixels(surface), 0);
    }
  }
}

// Where a box overlaps the one drawn before it, what the screen showed there
// is what lay beneath the earlier box, not the earlier box's erasing: a
// change only there must be found. Each frame draws box A, then box B over
// A's right edge, where a tile of 16 pixels ends: a change there lies in a
// tile of its own.
TEST_F(PixelSurfaceTest, ABoxOverTheLastOneIsComparedWithWhatLayBeneathBoth) {
  struct Frame {
    Colour a;
    Colour b;
  };
  const Frame kFrames[] = {{kRed, kBlue}, {kRed, kRed}, {kRed, kBlue}, {kBlue, kBlue}, {kRed, kBlue}, {kRed, kRed}};
  PixelSurface surface(glyphs, {200, 40});
  surface.KeepChanges();
  ScreenOfChanges screen;
  for (const Frame& frame : kFrames) {
    surface.FillBox(40, 10, 79, 20, frame.a);
    surface.FillBox(70, 10, 110, 20, frame.b);
    screen.ShowChanges(surface);
    EXPECT_EQ(screen.WrongPixels(surface), 0);
  }
}

// A move redraws every square though only two changed: only those, to whole
// tiles of 16 device pixels across, reach the changes; the same picture drawn
// again changes nothing.
TEST_F(PixelSurfaceTest, ChangesCoverWhatChangedAndLittleElse) {
  PixelSurface surface(glyphs, {700, 550});
  surface.KeepChanges();
  constexpr LayoutOrigin kOrigin{10.0f, 20.0f};
  EngineState state;
  SetUpPosition(state);
  surface.SetFontSize(kFontSizePoints);
  DrawPosition(surface, kOrigin, state);
  EXPECT_EQ(surface.TakeChanges(), (std::vector<PixelRect>{{0, 0, 700, 550}})) << "the first take";
  DrawPosition(surface, kOrigin, state);
  EXPECT_EQ(surface.TakeChanges(), std::vector<PixelRect>{}) << "the same position again";

  std::swap(state.board(7, 7), state.board(7, 6));
  DrawPosition(surface, kOrigin, state);
  // The two erase boxes, in device pixels, widened to whole tiles.
  const auto squareTiles = [&](int file, int rank) {
    const int left = 10 + 31 + 30 * (10 - file);
    const int top = 20 + 31 + 30 * rank;
    return PixelRect{left / 16 * 16, top, (left + 26 + 15) / 16 * 16, top + 26};
  };
  const PixelRect both = Union(squareTiles(7, 6), squareTiles(7, 7));
  const std::vector<PixelRect> changes = surface.TakeChanges();
  ASSERT_FALSE(changes.empty());
  for (const PixelRect& r : changes)
    EXPECT_TRUE(Contains(both, r)) << r.left << "," << r.top << " " << r.Width() << "x" << r.Height();
}

}  // namespace
