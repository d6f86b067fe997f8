// Text from the built-in font through the pixel surface every front end draws
// on, placed by the display's own layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "display/layout.h"
#include "display/pixel_rules.h"
#include "display/pixel_surface.h"
#include "display/text_format.h"
#include "engine/glyph_table.h"
#include "engine/program_texts.h"
#include "platform/fonts/freetype_glyphs.h"

namespace {

constexpr Colour kGame{255, 255, 180};
// A fraction in both coordinates, as a game's origin has.
constexpr LayoutOrigin kOrigin{0.75f, 0.25f};

// Passes everything on to a pixel surface and writes down, in device pixels,
// the erase box drawn just before each print and every point plotted, so a test
// can tell where the layout meant each print's strokes to stay.
class EraseBoxWatch final : public DrawingSurface {
 public:
  struct Print {
    PixelRect box;
    bool hasText;
  };

  explicit EraseBoxWatch(PixelSurface& inner) : inner_(inner) {}

  std::vector<Print> prints;
  std::vector<PixelRect> plotted;

  void ClearSurface() override { inner_.ClearSurface(); }
  void SetDrawingColour(Colour colour) override { inner_.SetDrawingColour(colour); }
  void SetFontSize(float points) override { inner_.SetFontSize(points); }
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override {
    lastBox_ = inner_.ToDevice(BoxPixels(x1, y1, x2, y2));
    inner_.FillBox(x1, y1, x2, y2, colour);
  }
  void DrawLine(float x1, float y1, float x2, float y2) override { inner_.DrawLine(x1, y1, x2, y2); }
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override {
    inner_.DrawLine(x1, y1, x2, y2, colour);
  }
  void PlotPoint(float x, float y) override {
    // A point is a stroke's width square from where its pixel starts.
    const PixelRect start = inner_.ToDevice(BoxPixels(x, y, x, y));
    plotted.push_back({start.left, start.top, start.left + inner_.StrokeWidth(), start.top + inner_.StrokeWidth()});
    inner_.PlotPoint(x, y);
  }
  void PrintItems(std::initializer_list<PrintItem> items) override {
    prints.push_back({lastBox_, !FormatPrintItems(items).empty()});
    lastBox_ = {};
    inner_.PrintItems(items);
  }
  float ScreenWidthPx() const override { return inner_.ScreenWidthPx(); }
  float ScreenHeightPx() const override { return inner_.ScreenHeightPx(); }

 private:
  PixelSurface& inner_;
  PixelRect lastBox_;
};

bool Inside(const PixelRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Every lit pixel lies in the erase box of a print with text, or is a point the
// layout plotted; and every such box holds some ink.
void ExpectInkInsideEraseBoxes(const PixelSurface& surface, const EraseBoxWatch& watch) {
  std::vector<int> inkPerPrint(watch.prints.size(), 0);
  int strays = 0;
  for (int y = 0; y < surface.DeviceHeight(); ++y) {
    for (int x = 0; x < surface.DeviceWidth(); ++x) {
      if (surface.PixelAt(x, y) == kBlack) continue;
      bool placed = std::any_of(watch.plotted.begin(), watch.plotted.end(),
                                [&](const PixelRect& point) { return Inside(point, x, y); });
      for (std::size_t i = 0; i < watch.prints.size(); ++i) {
        if (watch.prints[i].hasText && Inside(watch.prints[i].box, x, y)) {
          ++inkPerPrint[i];
          placed = true;
        }
      }
      if (!placed && ++strays <= 5) ADD_FAILURE() << "ink outside every erase box at device pixel " << x << "," << y;
    }
  }
  EXPECT_EQ(strays, 0);
  for (std::size_t i = 0; i < watch.prints.size(); ++i) {
    if (watch.prints[i].hasText) {
      EXPECT_GT(inkPerPrint[i], 0) << "print " << i << " left no ink in its box";
    }
  }
}

// A square's glyph stands one pixel inside its erase box at the top and left,
// and an ideograph at 17 points needs nearly all of the box's 26 pixels: any
// error in the baseline, the margin or the device rounding shows as ink outside.
TEST(FreeTypeText, EveryPieceStaysInsideItsSquaresEraseBox) {
  FreeTypeGlyphs glyphs;
  ASSERT_TRUE(glyphs.IsOpen());
  for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
    PixelSurface surface(glyphs, {400, 340, scale});
    surface.SetDrawingColour(kGame);
    surface.SetFontSize(17.0f);
    for (int kind = 1; kind <= kKindCount; ++kind) {
      for (int row = 1; row <= 4; ++row) {
        const Glyph glyph = GlyphAt(static_cast<PieceKind>(kind), row);
        // Golds and kings never promote: their placeholders never stand on a square.
        if (IsPromoted(glyph) && (KindOf(glyph) == PieceKind::Gold || KindOf(glyph) == PieceKind::King)) continue;
        SCOPED_TRACE(testing::Message() << GlyphText(glyph) << " at pixel ratio " << scale);
        EngineState state;
        state.board(5, 5) = glyph;
        surface.ClearSurface();
        EraseBoxWatch watch(surface);
        DrawPosition(watch, kOrigin, state);
        ExpectInkInsideEraseBoxes(surface, watch);
      }
    }
  }
}

void WritePpm(const PixelSurface& surface, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fprintf(file, "P6\n%d %d\n255\n", surface.DeviceWidth(), surface.DeviceHeight());
  for (int y = 0; y < surface.DeviceHeight(); ++y) {
    for (int x = 0; x < surface.DeviceWidth(); ++x) {
      const Colour c = surface.PixelAt(x, y);
      const unsigned char rgb[] = {c.red, c.green, c.blue};
      std::fwrite(rgb, 1, sizeof rgb, file);
    }
  }
  std::fclose(file);
}

// The start position with both hands full of every kind: every print keeps to
// its own box. Then the rest of a game's frame is drawn on top and saved, for a
// person to look at the built-in font as the saver shows it.
TEST(FreeTypeText, AWholePositionKeepsToItsEraseBoxes) {
  FreeTypeGlyphs glyphs;
  PixelSurface surface(glyphs, {720, 400});
  surface.SetDrawingColour(kGame);
  surface.SetFontSize(17.0f);
  EngineState state;
  SetUpPosition(state);
  for (const PieceKind kind : {PieceKind::Pawn, PieceKind::Lance, PieceKind::Knight, PieceKind::Silver, PieceKind::Gold,
                               PieceKind::Bishop, PieceKind::Rook}) {
    AddToHand(state, Side::Sente, kind);
    AddToHand(state, Side::Gote, kind);
  }
  state.board(7, 3) = PromotedGlyph(Side::Sente, PieceKind::Pawn);
  state.board(2, 8) = PromotedGlyph(Side::Gote, PieceKind::Bishop);
  EraseBoxWatch watch(surface);
  DrawPosition(watch, kOrigin, state);
  ExpectInkInsideEraseBoxes(surface, watch);

  DrawHeader(surface, kOrigin, 12, 6, 5);
  DrawBoardFrame(surface, kOrigin);
  LengthHistogram histogram{};
  histogram[57] = 1;
  histogram[120] = 3;
  DrawHistogram(surface, kOrigin, histogram);
  DrawMoveNumber(surface, kOrigin, 57);
  DrawSideToMove(surface, kOrigin, Side::Sente);
  DrawMoveText(surface, kOrigin, {{3, 3}, {7, 3}}, state.board);
  DrawResult(surface, kOrigin, 57, Side::Sente);
  const std::string path = std::string(VELMORAQ_TEST_OUTPUT_DIR) + "/freetype_frame.ppm";
  WritePpm(surface, path);
  std::cout << "frame saved to " << path << "\n";
}

struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

Ink InkOf(const PixelSurface& surface) {
  Ink ink;
  for (int y = 0; y < surface.DeviceHeight(); ++y) {
    for (int x = 0; x < surface.DeviceWidth(); ++x) {
      if (surface.PixelAt(x, y) == kBlack) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x), std::max(ink.bottom, y)};
    }
  }
  return ink;
}

// On a screen of twice the density the glyphs are rasterised at twice the em,
// sharp, not drawn at the 96-dpi size and stretched: stretched, the picture
// would be made of 2 x 2 blocks of one colour each.
TEST(FreeTypeText, AtTwiceThePixelRatioTextIsRasterisedAtTwiceTheEm) {
  FreeTypeGlyphs glyphs;
  PixelSurface single(glyphs, {120, 40, 1.0});
  PixelSurface twice(glyphs, {120, 40, 2.0});
  for (PixelSurface* surface : {&single, &twice}) {
    surface->SetDrawingColour({255, 255, 255});
    surface->SetFontSize(17.0f);
    surface->PrintItems({texts::kSentePromotedRook, texts::kSente});
  }
  const Ink one = InkOf(single);
  const Ink two = InkOf(twice);
  ASSERT_GT(one.Width(), 30);
  // Hinting may move an edge by a device pixel at either size.
  EXPECT_NEAR(two.Width(), 2 * one.Width(), 3);
  EXPECT_NEAR(two.Height(), 2 * one.Height(), 3);
  EXPECT_NEAR(two.left, 2 * one.left, 2);
  EXPECT_NEAR(two.top, 2 * one.top, 2);

  int mixedBlocks = 0;
  for (int y = 0; y + 1 < twice.DeviceHeight(); y += 2) {
    for (int x = 0; x + 1 < twice.DeviceWidth(); x += 2) {
      const Colour c = twice.PixelAt(x, y);
      if (twice.PixelAt(x + 1, y) != c || twice.PixelAt(x, y + 1) != c || twice.PixelAt(x + 1, y + 1) != c) {
        ++mixedBlocks;
      }
    }
  }
  EXPECT_GT(mixedBlocks, 20);
  // And the finer grid shows more shades along the curves than the coarse one.
  const auto shades = [](const PixelSurface& s) {
    std::set<int> seen;
    for (int y = 0; y < s.DeviceHeight(); ++y) {
      for (int x = 0; x < s.DeviceWidth(); ++x) seen.insert(s.PixelAt(x, y).red);
    }
    return seen.size();
  };
  EXPECT_GT(shades(twice), shades(single));
}

// Only the strokes are painted: where a glyph covers a pixel fully it takes the
// drawing colour exactly, its edges mix that colour with what lay beneath, and
// the background between its strokes keeps its own colour.
TEST(FreeTypeText, PrintPaintsTheDrawingColourOnlyOnItsStrokes) {
  FreeTypeGlyphs glyphs;
  constexpr Colour kBackground{40, 80, 220};
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(testing::Message() << "pixel ratio " << scale);
    PixelSurface surface(glyphs, {60, 40, scale});
    surface.SetDrawingColour(kGame);
    surface.SetFontSize(17.0f);
    surface.PlotPoint(5.0f, 5.0f);
    surface.FillBox(0.0f, 0.0f, 59.0f, 39.0f, kBackground);
    surface.PrintItems({texts::kSenteKing});

    int full = 0;
    int mixed = 0;
    int background = 0;
    int inkLeft = 1 << 30;
    int inkRight = -1;
    int inkTop = 1 << 30;
    int inkBottom = -1;
    for (int y = 0; y < surface.DeviceHeight(); ++y) {
      for (int x = 0; x < surface.DeviceWidth(); ++x) {
        const Colour c = surface.PixelAt(x, y);
        if (c == kBackground) continue;
        inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        inkTop = std::min(inkTop, y), inkBottom = std::max(inkBottom, y);
        if (c == kGame) {
          ++full;
          continue;
        }
        ++mixed;
        // Each channel lies between the background's and the drawing colour's.
        EXPECT_TRUE(c.red >= kBackground.red && c.green >= kBackground.green && c.blue <= kBackground.blue &&
                    c.blue >= kGame.blue)
            << x << "," << y << ": " << int(c.red) << " " << int(c.green) << " " << int(c.blue);
      }
    }
    for (int y = inkTop; y <= inkBottom; ++y) {
      for (int x = inkLeft; x <= inkRight; ++x) background += surface.PixelAt(x, y) == kBackground ? 1 : 0;
    }
    EXPECT_GT(full, 10);
    EXPECT_GT(mixed, 10) << "no antialiased edges";
    // 王 is three level strokes and one upright: most of its box is the gaps.
    const int box = (inkRight - inkLeft + 1) * (inkBottom - inkTop + 1);
    EXPECT_GT(background, box / 3);
  }
}

}  // namespace
