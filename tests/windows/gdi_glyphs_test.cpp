#include "platform/win32/gdi_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display/pixel_surface.h"
#include "display/text_format.h"
#include "engine/glyph_table.h"
#include "engine/program_texts.h"
#include "platform/win32/memory_font.h"
#include "platform/win32/picture_copy.h"
#include "shell/settings_session.h"

namespace {

constexpr Colour kWhite{255, 255, 255};
// The em of 17-point text, the display's size, at 96 dots per inch.
constexpr int kTextEmPx = 23;

// Every character of what the saver prints and the dialogs show, and the
// digits, sign and blank that numbers print with.
std::u32string ProgramCharacters() {
  std::vector<std::string_view> all{texts::kSente,
                                    texts::kGote,
                                    texts::kMoveNumberBefore,
                                    texts::kMoveNumberAfter,
                                    texts::kResultBefore,
                                    texts::kResultAfter,
                                    texts::kSenteWins,
                                    texts::kGoteWins,
                                    texts::kProgramTitle,
                                    texts::kPasswordMessage,
                                    settings_dialog::kTitle,
                                    "-0123456789 "};
  for (const auto& kind : kGlyphTable.entries) all.insert(all.end(), kind.begin(), kind.end());
  for (const settings_dialog::Control& control : settings_dialog::kControls) all.push_back(control.caption);
  std::set<char32_t> characters;
  for (std::string_view text : all) {
    for (char32_t c : DecodeUtf8(text)) characters.insert(c);
  }
  return std::u32string(characters.begin(), characters.end());
}

// The smallest rectangle of device pixels that are not black.
PixelRect Ink(const PixelSurface& s) {
  PixelRect r{s.DeviceWidth(), s.DeviceHeight(), 0, 0};
  for (int y = 0; y < s.DeviceHeight(); ++y) {
    for (int x = 0; x < s.DeviceWidth(); ++x) {
      if (s.PixelAt(x, y) == kBlack) continue;
      r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    }
  }
  return r;
}

TEST(GdiGlyphs, TheFaceIsTheBuiltInOneWithItsOwnMetrics) {
  ASSERT_EQ(LoadBuiltInFont(), L"Velmoraq Japanese") << "the test program carries no built-in font";
  GdiGlyphs glyphs;
  const FaceMetrics metrics = glyphs.Metrics();
  // Noto Sans CJK JP's: a 1000-unit em whose box reaches 880 above the
  // baseline, and lines 1160 + 288 units apart.
  EXPECT_EQ(metrics.unitsPerEm, 1000);
  EXPECT_EQ(metrics.typoAscender, 880);
  EXPECT_EQ(metrics.lineHeightUnits, 1448);
}

// A character missing from the built-in font would still come back as the
// missing-glyph box, so the face is asked whether it has each one.
TEST(GdiGlyphs, EveryCharacterOfTheProgramsTextsIsInTheFaceAndHasInk) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateBuiltInFont(kTextEmPx);
  const HGDIOBJ previous = SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  EXPECT_EQ(std::wstring(face), LoadBuiltInFont());

  GdiGlyphs glyphs;
  int fullCoverage = 0;
  for (const char32_t c : ProgramCharacters()) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<std::uint32_t>(c));
    ASSERT_LE(c, 0xFFFFu);
    const wchar_t unit = static_cast<wchar_t>(c);
    WORD index = 0;
    ASSERT_EQ(GetGlyphIndicesW(dc, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS), 1u);
    EXPECT_NE(index, 0xFFFF) << "not in the built-in font";

    const GlyphImage glyph = glyphs.Render(c, kTextEmPx);
    EXPECT_GT(glyph.advance, 0);
    if (c == U' ') {
      EXPECT_EQ(glyph.width * glyph.height, 0) << "a blank has no strokes";
      continue;
    }
    ASSERT_GT(glyph.width, 0);
    ASSERT_GT(glyph.height, 0);
    ASSERT_EQ(glyph.coverage.size(), static_cast<std::size_t>(glyph.width * glyph.height));
    EXPECT_TRUE(std::any_of(glyph.coverage.begin(), glyph.coverage.end(), [](std::uint8_t a) { return a != 0; }));
    fullCoverage += static_cast<int>(std::count(glyph.coverage.begin(), glyph.coverage.end(), 255));
  }
  // GDI's 65 levels of grey reach all 255 of the surface's.
  EXPECT_GT(fullCoverage, 0);

  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
}

// GDI pads each row of its bitmap to four bytes; a bar two or three pixels
// wide read at the wrong stride would come out broken or slanted.
TEST(GdiGlyphs, AnUprightBarIsTheSameInEveryRow) {
  GdiGlyphs glyphs;
  for (const int emPx : {kTextEmPx, 30, 35}) {
    SCOPED_TRACE(emPx);
    const GlyphImage bar = glyphs.Render(U'|', emPx);
    ASSERT_GT(bar.height, 4);
    ASSERT_NE(bar.width % 4, 0) << "no padding to show";
    const auto row = [&bar](int r) {
      const auto first = bar.coverage.begin() + r * bar.width;
      return std::vector<std::uint8_t>(first, first + bar.width);
    };
    const std::vector<std::uint8_t> middle = row(bar.height / 2);
    EXPECT_GT(*std::max_element(middle.begin(), middle.end()), 128);
    // The ends may be shaded by antialiasing; the rest is one stroke.
    for (int r = 1; r < bar.height - 1; ++r) EXPECT_EQ(row(r), middle) << "row " << r;
  }
}

// Rendered at the em asked for, not stretched: a full-width glyph moves the
// pen on by exactly one em at any size.
TEST(GdiGlyphs, TheEmIsTheSizeAskedFor) {
  GdiGlyphs glyphs;
  for (const int emPx : {kTextEmPx, 2 * kTextEmPx, 35}) {
    SCOPED_TRACE(emPx);
    EXPECT_EQ(glyphs.Render(U'王', emPx).advance, emPx);
    EXPECT_EQ(glyphs.Render(U'先', emPx).advance, emPx);
  }
}

// Squares erase the box from one to 26 pixels right of and below their text
// position before printing there (display/layout.cpp), so a glyph that left
// ink outside it would leave a trail on the board.
TEST(GdiGlyphs, APieceGlyphStaysInsideItsSquaresEraseBox) {
  GdiGlyphs glyphs;
  constexpr int kX = 30;
  constexpr int kY = 40;
  for (const double scale : {1.0, 2.0}) {
    for (const auto& kind : kGlyphTable.entries) {
      for (const std::string_view glyph : kind) {
        // Empty cells, and the two-character fillers that never stand on a square.
        if (DecodeUtf8(glyph).size() != 1) continue;
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << glyph);
        PixelSurface surface(glyphs, {100, 100, scale});
        surface.SetFontSize(17.0f);
        surface.SetDrawingColour(kWhite);
        surface.PlotPoint(kX, kY);
        surface.FillBox(kX, kY, kX, kY, kBlack);  // the point's dot is not the glyph's ink
        surface.PrintItems({glyph});
        const PixelRect ink = Ink(surface);
        const PixelRect box = surface.ToDevice({kX + 1, kY + 1, kX + 27, kY + 27});
        ASSERT_FALSE(ink.IsEmpty());
        EXPECT_GE(ink.left, box.left);
        EXPECT_GE(ink.top, box.top);
        EXPECT_LE(ink.right, box.right);
        EXPECT_LE(ink.bottom, box.bottom);
      }
    }
  }
}

// At twice the density the surface asks for glyphs at twice the em: the ink is
// twice as large, and the text as wide in 96-dpi pixels.
TEST(GdiGlyphs, AtScaleTwoTheEmIsTwiceAsLarge) {
  GdiGlyphs glyphs;
  PixelRect ink[2];
  int width[2] = {};
  for (const int scale : {1, 2}) {
    PixelSurface surface(glyphs, {100, 60, static_cast<double>(scale)});
    surface.SetFontSize(17.0f);
    surface.SetDrawingColour(kWhite);
    surface.PrintItems({"王"});
    ink[scale - 1] = Ink(surface);
    width[scale - 1] = surface.TextWidthPx("先手");
  }
  EXPECT_EQ(width[0], width[1]);
  EXPECT_EQ(width[0], 1 + 2 * kTextEmPx);
  // Hinting may round each size's strokes on their own grid.
  EXPECT_NEAR(ink[1].Height(), 2 * ink[0].Height(), 2);
  EXPECT_NEAR(ink[1].Width(), 2 * ink[0].Width(), 2);
  EXPECT_NEAR(ink[1].top, 2 * ink[0].top, 2);
}

// The saver window's paint: a 32-bit DIB section stands in for the window.
class CopyPictureTest : public testing::Test {
 protected:
  static constexpr int kWidth = 60;
  static constexpr int kHeight = 40;
  static constexpr std::uint32_t kUntouched = 0x00123456;

  void SetUp() override {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap_, nullptr);
    window_ = static_cast<std::uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
    std::fill(window_, window_ + kWidth * kHeight, kUntouched);
  }
  void TearDown() override {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return window_[y * kWidth + x];
  }

  GdiGlyphs glyphs_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  std::uint32_t* window_ = nullptr;
};

TEST_F(CopyPictureTest, CopiesTheAreaUprightAndPaintsBlackWhatThePictureLacks) {
  // A picture smaller than the window, as while a grown screen waits for the
  // next game; different at every row and column, so that a flipped or shifted
  // copy shows.
  PixelSurface picture(glyphs_, {40, 30});
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const auto shade = [](int v) { return static_cast<std::uint8_t>(v * 6 + 10); };
      picture.FillBox(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x), static_cast<float>(y),
                      Colour{shade(x), shade(y), 200});
    }
  }
  struct Case {
    RECT area;
    RECT drawn;
  };
  const Case kCases[] = {
      {{0, 0, 60, 40}, {0, 0, 40, 30}},    // the whole window
      {{3, 5, 17, 12}, {0, 0, 40, 30}},    // a changed area inside the picture
      {{30, 20, 55, 38}, {0, 0, 40, 30}},  // reaching past the picture's corner
      {{0, 0, 60, 40}, {10, 8, 22, 14}},   // only what was drawn is read
      {{0, 0, 60, 40}, {0, 0, 0, 0}},      // nothing drawn yet
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "area " << c.area.left << "," << c.area.top << "-" << c.area.right << ","
                                    << c.area.bottom << ", drawn " << c.drawn.left << "," << c.drawn.top << "-"
                                    << c.drawn.right << "," << c.drawn.bottom);
    std::fill(window_, window_ + kWidth * kHeight, kUntouched);
    CopyPicture(dc_, c.area, picture, c.drawn);
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const POINT p{x, y};
        std::uint32_t want = kUntouched;
        if (PtInRect(&c.area, p)) {
          want = 0;
          if (PtInRect(&c.drawn, p) && x < 40 && y < 30) {
            const Colour colour = picture.PixelAt(x, y);
            want = static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue);
          }
        }
        if (At(x, y) != want && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " is " << At(x, y);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
