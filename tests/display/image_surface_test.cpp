#include "platform/qt/image_surface.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QRawFont>
#include <QString>
#include <iostream>
#include <string>
#include <vector>

#include "display/layout.h"
#include "engine/glyph_table.h"
#include "platform/qt/japanese_font.h"
#include "platform/qt/resizing_surface.h"

namespace {

// The windows of the program run on the offscreen platform here: CI has no display.
QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "image_surface_test";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: at exit Qt's own statics may already be gone, and tearing
  // the application down after them crashes.
  static QGuiApplication* const app = new QGuiApplication(argc, argv);
  return *app;
}

constexpr Colour kGame{255, 255, 180};
const QRgb kGameRgb = qRgb(255, 255, 180);
// The origin's fractions are rounded down, so everything lands at (100, 80) plus
// its offset.
constexpr LayoutOrigin kOrigin{100.75f, 80.25f};
constexpr int kX = 100;
constexpr int kY = 80;

QRgb At(const QImage& image, int a, int b) { return image.pixel(kX + a, kY + b) & 0xFFFFFF; }
bool IsBlack(QRgb c) { return (c & 0xFFFFFF) == 0; }

int Col(int file) { return 30 * (10 - file); }

struct Frame {
  Frame() : surface((App(), 1920), 1080, 1.0) {}
  ImageSurface surface;
};

// Every string the program shows: piece glyphs, the display's texts, the dialog
// and message box texts, and printable ASCII.
std::vector<QString> ProgramTexts() {
  std::vector<QString> texts;
  for (int kind = 1; kind <= kKindCount; ++kind) {
    for (int row = 1; row <= 4; ++row) {
      const std::string_view glyph = kGlyphTable(kind, row);
      texts.push_back(QString::fromUtf8(glyph.data(), static_cast<qsizetype>(glyph.size())));
    }
  }
  for (const char* text : {"先手", "後手", "第", "手", "以上", "手を持ちまして", "先手の勝ち", "後手の勝ち", "設定",
                           "設定はありません。", "パスワードには対応していませんm(_ _)m", "0123456789", "Velmoraq"}) {
    texts.push_back(QString::fromUtf8(text));
  }
  QString ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += QLatin1Char(c);
  texts.push_back(ascii);
  return texts;
}

TEST(JapaneseFont, HoldsEveryCharacterTheProgramShows) {
  App();
  const QString family = RegisterJapaneseFont();
  ASSERT_FALSE(family.isEmpty());
  EXPECT_EQ(RegisterJapaneseFont(), family);
  // Every window gets it after the system's own face.
  EXPECT_TRUE(QGuiApplication::font().families().contains(family));

  QFont font(family);
  font.setStyleStrategy(QFont::NoFontMerging);
  font.setPixelSize(23);
  const QRawFont raw = QRawFont::fromFont(font);
  ASSERT_TRUE(raw.isValid());
  for (const QString& text : ProgramTexts()) {
    for (const uint c : text.toUcs4()) {
      EXPECT_TRUE(raw.supportsCharacter(c)) << "U+" << std::hex << c << " in " << text.toStdString();
    }
  }
}

TEST(ImageSurface, SizeFollowsTheScreenAndItsPixelRatio) {
  App();
  ImageSurface surface(1280, 720, 2.0);
  EXPECT_EQ(surface.ScreenWidthPx(), 1280.0f);
  EXPECT_EQ(surface.ScreenHeightPx(), 720.0f);
  EXPECT_EQ(surface.Image().size(), QSize(2560, 1440));
  surface.SetDrawingColour(kGame);
  surface.DrawLine(10.0f, 10.0f, 10.0f, 20.0f);
  // One device-independent pixel is two device pixels, without antialiasing.
  EXPECT_EQ(surface.Image().pixel(20, 30) & 0xFFFFFF, kGameRgb & 0xFFFFFF);
  EXPECT_EQ(surface.Image().pixel(21, 30) & 0xFFFFFF, kGameRgb & 0xFFFFFF);
  EXPECT_TRUE(IsBlack(surface.Image().pixel(19, 30)));
  EXPECT_TRUE(IsBlack(surface.Image().pixel(22, 30)));
}

// A monitor or host window resized mid-game: the game goes on at the old size,
// and the clear before the next one brings the new size, black, with the drawing
// colour and the font size kept as a clear keeps them.
TEST(ResizingSurface, TakesANewSizeOnlyAtTheNextClear) {
  App();
  ResizingSurface surface(800, 600, 1.0);
  surface.SetDrawingColour(kGame);
  surface.SetFontSize(17.0f);
  surface.FillBox(10.0f, 10.0f, 20.0f, 20.0f, kYellow);

  surface.RequestSize(1024, 768, 2.0);
  EXPECT_EQ(surface.ScreenWidthPx(), 800.0f);
  EXPECT_EQ(surface.Image().size(), QSize(800, 600));
  EXPECT_EQ(surface.Image().pixel(15, 15) & 0xFFFFFF, 0xFFFF00u);

  surface.ClearSurface();
  EXPECT_EQ(surface.ScreenWidthPx(), 1024.0f);
  EXPECT_EQ(surface.ScreenHeightPx(), 768.0f);
  EXPECT_EQ(surface.Image().size(), QSize(2048, 1536));
  EXPECT_TRUE(IsBlack(surface.Image().pixel(30, 30)));
  surface.PlotPoint(5.0f, 6.0f);
  EXPECT_EQ(surface.Image().pixel(10, 12) & 0xFFFFFF, kGameRgb & 0xFFFFFF);
  surface.PrintItems({"王"});
  const QImage text = surface.Image().copy(0, 0, 80, 80);
  int lit = 0;
  for (int y = 0; y < text.height(); ++y) {
    for (int x = 0; x < text.width(); ++x) lit += IsBlack(text.pixel(x, y)) ? 0 : 1;
  }
  EXPECT_GT(lit, 40) << "the font size was lost with the old image";

  // Asking back for the size in use cancels a request not yet taken.
  surface.RequestSize(640, 480, 1.0);
  surface.RequestSize(1024, 768, 2.0);
  surface.FillBox(0.0f, 0.0f, 1.0f, 1.0f, kYellow);
  surface.ClearSurface();
  EXPECT_EQ(surface.Image().size(), QSize(2048, 1536));
  EXPECT_TRUE(IsBlack(surface.Image().pixel(0, 0)));
}

TEST(ImageSurface, BoxesLinesPointsAndClearing) {
  Frame f;
  ImageSurface& s = f.surface;
  s.SetDrawingColour(kGame);
  s.FillBox(20.5f, 30.9f, 10.0f, 10.0f, kYellow);  // corners in any order, both edges in
  const QImage& image = s.Image();
  EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(image.pixel(20, 30) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_TRUE(IsBlack(image.pixel(21, 30)));
  EXPECT_TRUE(IsBlack(image.pixel(20, 31)));

  s.DrawLine(50.0f, 60.0f, 50.0f, 50.0f, kLightCyan);  // upward, stops short of y 50
  EXPECT_EQ(image.pixel(50, 60) & 0xFFFFFF, 0x00FFFFu);
  EXPECT_EQ(image.pixel(50, 51) & 0xFFFFFF, 0x00FFFFu);
  EXPECT_TRUE(IsBlack(image.pixel(50, 50)));
  s.DrawLine(70.0f, 70.0f, 70.0f, 70.0f, kLightCyan);  // no length, no pixel
  EXPECT_TRUE(IsBlack(image.pixel(70, 70)));

  // A coloured line leaves the drawing colour alone, and clearing keeps it.
  s.ClearSurface();
  EXPECT_TRUE(IsBlack(image.pixel(10, 10)));
  s.PlotPoint(5.0f, 6.0f);
  EXPECT_EQ(image.pixel(5, 6) & 0xFFFFFF, kGameRgb & 0xFFFFFF);

  // A bar far taller than the screen is clipped at its edge.
  s.DrawLine(300.0f, 1000.0f, 300.0f, 4.0e9f, kYellow);
  EXPECT_EQ(image.pixel(300, 1079) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(image.pixel(300, 1000) & 0xFFFFFF, 0xFFFF00u);
}

TEST(ImageSurface, TextPaintsOnlyItsStrokesFromTheTextPosition) {
  Frame f;
  ImageSurface& s = f.surface;
  s.SetDrawingColour(kGame);
  s.SetFontSize(17.0f);
  s.FillBox(0.0f, 0.0f, 200.0f, 40.0f, kLightGreen);
  s.PlotPoint(10.0f, 5.0f);
  s.PrintItems({"龍"});
  const QImage& image = s.Image();
  int strokes = 0;
  int untouched = 0;
  for (int y = 0; y <= 40; ++y) {
    for (int x = 0; x <= 200; ++x) {
      const QRgb c = image.pixel(x, y) & 0xFFFFFF;
      if (c == 0x00FF00u) {
        ++untouched;
      } else if (!(x == 10 && y == 5)) {
        // Strokes fall in the character cell right and below the text position.
        EXPECT_GE(x, 10);
        EXPECT_GE(y, 5);
        EXPECT_LT(x, 10 + 30);
        EXPECT_LT(y, 5 + 30);
        ++strokes;
      }
    }
  }
  EXPECT_GT(strokes, 60);
  EXPECT_GT(untouched, 201 * 41 - 400);  // the green around the strokes stays
}

// A mid-game frame: the start position with sente's pawn (7, 7) moved on to
// (7, 6), pieces in both hands, the move texts, a closing line and a histogram.
void DrawSampleFrame(ImageSurface& s, EngineState& state) {
  s.ClearSurface();
  s.SetDrawingColour(kGame);
  s.SetFontSize(17.0f);
  DrawHeader(s, kOrigin, 12, 6, 5);
  SetUpPosition(state);
  DrawBoardFrame(s, kOrigin);
  LengthHistogram histogram{};
  histogram[57] = 1;
  histogram[120] = 3;
  histogram[200] = 40'000;  // far below the screen's edge
  histogram[441] = 2;
  DrawHistogram(s, kOrigin, histogram);
  DrawPosition(s, kOrigin, state);

  state.board(7, 7) = Glyph::Empty;
  state.board(7, 6) = UnpromotedGlyph(Side::Sente, PieceKind::Pawn);
  AddToHand(state, Side::Sente, PieceKind::Pawn);
  AddToHand(state, Side::Sente, PieceKind::Bishop);
  AddToHand(state, Side::Gote, PieceKind::Rook);
  DrawPosition(s, kOrigin, state);
  DrawMoveNumber(s, kOrigin, 57);
  DrawSideToMove(s, kOrigin, Side::Sente);
  DrawMoveText(s, kOrigin, {{7, 7}, {7, 6}}, state.board);
  DrawFinalMove(s, kOrigin, {{5, 9}, {5, 1}}, state.board);
  DrawResult(s, kOrigin, 57, Side::Sente);
}

TEST(ImageSurface, GameFrameLandsWhereTheLayoutPutsIt) {
  Frame f;
  EngineState state;
  DrawSampleFrame(f.surface, state);
  const QImage& image = f.surface.Image();
  const std::string png = std::string(VELMORAQ_TEST_OUTPUT_DIR) + "/game_frame.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png)));
  std::cout << "game frame saved to " << png << "\n";

  // Header point and grid in the game's colour, hard-edged.
  EXPECT_EQ(At(image, 0, 0), kGameRgb & 0xFFFFFF);
  for (int k = 1; k <= 10; ++k) {
    const int line = 28 + 30 * k;
    EXPECT_EQ(At(image, line, 200), kGameRgb & 0xFFFFFF) << "vertical line " << k;
    EXPECT_EQ(At(image, 200, line), kGameRgb & 0xFFFFFF) << "horizontal line " << k;
  }
  EXPECT_TRUE(IsBlack(At(image, 57, 200)));
  EXPECT_TRUE(IsBlack(At(image, 59, 200)));

  // Histogram: cyan axis and end ticks, magenta every 20, green every 100, and
  // yellow bars of four pixels per game hanging from the axis.
  EXPECT_EQ(At(image, 10, 350), 0x00FFFFu);
  EXPECT_EQ(At(image, 0, 336), 0x00FFFFu);
  EXPECT_EQ(At(image, 441, 336), 0x00FFFFu);
  EXPECT_TRUE(IsBlack(At(image, 0, 334)));
  EXPECT_EQ(At(image, 20, 346), 0xFF00FFu);
  EXPECT_EQ(At(image, 380, 346), 0xFF00FFu);
  EXPECT_TRUE(IsBlack(At(image, 20, 344)));
  EXPECT_TRUE(IsBlack(At(image, 420, 346)));  // no tick at 420
  EXPECT_EQ(At(image, 100, 341), 0x00FF00u);
  EXPECT_EQ(At(image, 100, 347), 0x00FF00u);  // green over magenta
  EXPECT_EQ(At(image, 57, 350), 0xFFFF00u);
  EXPECT_EQ(At(image, 57, 353), 0xFFFF00u);
  EXPECT_TRUE(IsBlack(At(image, 57, 354)));
  EXPECT_EQ(At(image, 120, 361), 0xFFFF00u);
  EXPECT_TRUE(IsBlack(At(image, 120, 362)));
  EXPECT_EQ(image.pixel(kX + 200, 1079) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(At(image, 58, 350), 0x00FFFFu);  // an empty length keeps the axis cyan

  // The square the pawn left is erased to black; the one it reached shows it.
  auto inkIn = [&image](int a1, int b1, int a2, int b2) {
    int ink = 0;
    for (int b = b1; b <= b2; ++b) {
      for (int a = a1; a <= a2; ++a) ink += !IsBlack(At(image, a, b));
    }
    return ink;
  };
  EXPECT_EQ(inkIn(31 + Col(7), 31 + 30 * 7, 56 + Col(7), 56 + 30 * 7), 0);
  EXPECT_GT(inkIn(31 + Col(7), 31 + 30 * 6, 56 + Col(7), 56 + 30 * 6), 40);

  // Every glyph stays inside its square's erase box, so the next erase removes
  // all of it and no stroke touches the grid.
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) {
      SCOPED_TRACE(testing::Message() << "square " << file << ", " << rank);
      const int left = 28 + Col(file);
      const int top = 28 + 30 * rank;
      const bool occupied = state.board(file, rank) != Glyph::Empty;
      EXPECT_EQ(inkIn(left + 3, top + 3, left + 28, top + 28) > 40, occupied);
      for (int b = top + 1; b <= top + 29; ++b) {
        for (int a = left + 1; a <= left + 29; ++a) {
          const bool inBox = a >= left + 3 && a <= left + 28 && b >= top + 3 && b <= top + 28;
          const bool textPoint = a == left + 2 && b == top + 2;
          if (!inBox && !textPoint) {
            EXPECT_TRUE(IsBlack(At(image, a, b))) << a << "," << b;
          }
        }
      }
    }
  }

  // Hands: sente's two pieces from x 330 level with rank 9, gote's one level with rank 3.
  EXPECT_GT(inkIn(331, 301, 356, 326), 40);
  EXPECT_GT(inkIn(361, 301, 386, 326), 40);
  EXPECT_EQ(inkIn(391, 301, 416, 326), 0);
  EXPECT_GT(inkIn(331, 121, 356, 146), 40);
  // Move number, side to move, move text, final move, closing line, result.
  EXPECT_GT(inkIn(240, 1, 340, 29), 100);
  EXPECT_GT(inkIn(350, 1, 450, 29), 60);
  EXPECT_GT(inkIn(350, 31, 550, 59), 100);
  EXPECT_GT(inkIn(350, 61, 550, 89), 100);
  EXPECT_GT(inkIn(350, 91, 590, 119), 100);
  EXPECT_GT(inkIn(600, 91, 720, 119), 60);
}

}  // namespace
