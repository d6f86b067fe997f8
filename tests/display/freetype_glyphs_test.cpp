#include "platform/fonts/freetype_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "display/pixel_surface.h"
#include "display/text_format.h"
#include "engine/program_texts.h"

namespace {

constexpr int kEm17Points = 23;  // 17 points at 96 dots per inch

// The texts of the program's table as the font build takes them: every quoted
// literal of the header outside its comments, read from the file itself.
std::vector<std::string> TableTexts() {
  std::ifstream header(VELMORAQ_PROGRAM_TEXTS);
  std::vector<std::string> texts;
  std::string line;
  while (std::getline(header, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, 2, "//") == 0) continue;
    for (std::size_t open = line.find('"'); open != std::string::npos;) {
      const std::size_t close = line.find('"', open + 1);
      if (close == std::string::npos) break;
      texts.push_back(line.substr(open + 1, close - open - 1));
      open = line.find('"', close + 1);
    }
  }
  return texts;
}

bool HasInk(const GlyphImage& glyph) {
  return std::any_of(glyph.coverage.begin(), glyph.coverage.end(), [](std::uint8_t c) { return c > 0; });
}

TEST(FreeTypeGlyphs, EveryTextOfTheProgramHasItsGlyphsInTheBuiltInFont) {
  const std::vector<std::string> texts = TableTexts();
  // The longest text, read from the header here and compiled in there: this is
  // the table the program uses.
  ASSERT_NE(std::find(texts.begin(), texts.end(), texts::kPasswordMessage), texts.end())
      << "no texts read from " << VELMORAQ_PROGRAM_TEXTS;

  FreeTypeGlyphs glyphs;
  ASSERT_TRUE(glyphs.IsOpen());
  for (const std::string& text : texts) {
    for (const char32_t c : DecodeUtf8(text)) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c) << " of \"" << text << "\"");
      EXPECT_NE(glyphs.GlyphIndex(c), 0u) << "the missing-glyph box would stand for it";
      if (c != U' ') {
        EXPECT_TRUE(HasInk(glyphs.Render(c, kEm17Points)));
      }
    }
  }
  for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_NE(glyphs.GlyphIndex(c), 0u) << static_cast<char>(c);
}

// Placing the text cell by the face's own ascent (1160 units in Noto CJK, the
// hhea ascender) rather than sTypoAscender would push every piece down across
// the grid line under its square.
TEST(FreeTypeGlyphs, MetricsAreTheFontsTypographicOnes) {
  FreeTypeGlyphs glyphs;
  const FaceMetrics metrics = glyphs.Metrics();
  EXPECT_EQ(metrics.unitsPerEm, 1000);
  EXPECT_EQ(metrics.typoAscender, 880);
  EXPECT_EQ(metrics.lineHeightUnits, 1160 + 288);
}

TEST(FreeTypeGlyphs, GlyphsArePlacedOnTheBaselineAndMoveThePen) {
  FreeTypeGlyphs glyphs;
  const GlyphImage king = glyphs.Render(U'王', kEm17Points);
  // An ideograph fills most of the em above the baseline and advances by one em.
  EXPECT_EQ(king.advance, kEm17Points);
  EXPECT_GT(king.top, kEm17Points / 2);
  EXPECT_LE(king.top, kEm17Points);
  EXPECT_GE(king.left, 0);
  EXPECT_LT(king.left + king.width, kEm17Points);
  const GlyphImage digit = glyphs.Render(U'7', kEm17Points);
  EXPECT_LT(digit.advance, kEm17Points);
  EXPECT_GT(digit.advance, kEm17Points / 3);
  const GlyphImage blank = glyphs.Render(U' ', kEm17Points);
  EXPECT_TRUE(blank.coverage.empty());
  EXPECT_GT(blank.advance, 0);
}

// Whatever a print hands over, even values that are no characters, comes back
// as a well-formed image; the sanitizer build watches the copying.
TEST(FreeTypeGlyphs, AnyCharacterAndSizeGiveAWellFormedImage) {
  FreeTypeGlyphs glyphs;
  const char32_t kCharacters[] = {0,      U'\n',   U'A',     U'\u3000', 0xFFFD,     0xD800,
                                  0xFFFF, 0x1F600, 0x10FFFF, 0x110000,  0x7FFFFFFF, 0xFFFFFFFF};
  const int kSizes[] = {-5, 0, 1, 2, kEm17Points, 368, 1 << 30};
  for (const char32_t c : kCharacters) {
    for (const int emPx : kSizes) {
      SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c) << std::dec << " at " << emPx);
      const GlyphImage glyph = glyphs.Render(c, emPx);
      EXPECT_GE(glyph.width, 0);
      EXPECT_GE(glyph.height, 0);
      EXPECT_EQ(glyph.coverage.size(), static_cast<std::size_t>(glyph.width) * glyph.height);
      EXPECT_GE(glyph.advance, 0);
    }
  }
}

// A font FreeType cannot open is one line on stderr, and the saver goes on
// without text: blank glyphs that still move the pen, so captions keep their
// width, and a surface that paints nothing for a print.
TEST(FreeTypeGlyphs, AFontThatCannotBeOpenedGivesBlankGlyphsAndOneLine) {
  const std::span<const std::uint8_t> font = EmbeddedJapaneseFont();
  const std::vector<std::uint8_t> garbage(4096, 0xA5);
  const struct Case {
    const char* name;
    std::span<const std::uint8_t> bytes;
  } kCases[] = {
      {"no bytes", {}},
      {"not a font", garbage},
      {"the font's first bytes only", font.first(12)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    FreeTypeGlyphs glyphs(c.bytes);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(glyphs.IsOpen());
    EXPECT_EQ(said.rfind("velmoraq: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.back(), '\n');

    EXPECT_EQ(glyphs.GlyphIndex(U'王'), 0u);
    EXPECT_EQ(glyphs.Metrics().unitsPerEm, FaceMetrics{}.unitsPerEm);
    const GlyphImage king = glyphs.Render(U'王', kEm17Points);
    EXPECT_TRUE(king.coverage.empty());
    EXPECT_EQ(king.advance, kEm17Points);
    EXPECT_EQ(glyphs.Render(U'7', kEm17Points).advance, (kEm17Points + 1) / 2);

    PixelSurface surface(glyphs, {200, 60});
    surface.SetFontSize(17.0f);
    surface.SetDrawingColour({255, 255, 255});
    surface.PrintItems({texts::kSente, 12LL, texts::kPasswordMessage});
    for (int y = 0; y < surface.DeviceHeight(); ++y) {
      for (int x = 0; x < surface.DeviceWidth(); ++x) ASSERT_EQ(surface.PixelAt(x, y), kBlack) << x << "," << y;
    }
    EXPECT_GE(surface.TextWidthPx(texts::kNoSettings), 9 * kEm17Points);
  }
}

// A font cut short past its table directory may open; every glyph must still be
// read within the bytes there are (the sanitizer build watches).
TEST(FreeTypeGlyphs, AFontCutShortIsNeverReadPastItsEnd) {
  const std::span<const std::uint8_t> font = EmbeddedJapaneseFont();
  for (const std::size_t size : {std::size_t{200}, std::size_t{4096}, font.size() / 2, font.size() - 1}) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    // A copy of exactly that size, so reading past it is an overflow.
    const std::vector<std::uint8_t> bytes(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(size));
    testing::internal::CaptureStderr();
    FreeTypeGlyphs glyphs(bytes);
    testing::internal::GetCapturedStderr();
    (void)glyphs.Metrics();
    for (const std::string& text : {std::string(texts::kPasswordMessage), std::string(texts::kSentePromotedRook)}) {
      for (const char32_t c : DecodeUtf8(text)) {
        const GlyphImage glyph = glyphs.Render(c, kEm17Points);
        EXPECT_EQ(glyph.coverage.size(), static_cast<std::size_t>(glyph.width) * glyph.height);
      }
    }
  }
}

}  // namespace
