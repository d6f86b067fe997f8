#include "display/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_surface.h"

namespace {

using Texts = std::vector<std::string>;

// A fraction in both coordinates shows that no group rounds the origin; these
// fractions keep every sum exact, so the recorder gives back whole offsets.
constexpr LayoutOrigin kOrigin{100.5f, 40.25f};

Glyph G(Side side, PieceKind kind, bool promoted = false) {
  return promoted ? PromotedGlyph(side, kind) : UnpromotedGlyph(side, kind);
}

// Appends to the side's hand as a capture does, mirror cell included.
void GiveHand(EngineState& state, Side side, std::initializer_list<PieceKind> kinds) {
  for (const PieceKind kind : kinds) AddToHand(state, side, kind);
}

Texts Slice(const Texts& texts, std::size_t from, std::size_t count) {
  return Texts(texts.begin() + static_cast<long>(from), texts.begin() + static_cast<long>(from + count));
}

TEST(DrawHeader, GameNumberAndWinsInOneLine) {
  struct Case {
    std::int64_t game, senteWins, goteWins;
    std::string text;
  };
  const Case kCases[] = {
      {1, 0, 0, "print  1 先手 0 後手 0 "},
      // Past the old 16-bit limit the counts go on, never negative.
      {40000, 32768, 7231, "print  40000 先手 32768 後手 7231 "},
  };
  for (const Case& c : kCases) {
    RecordingSurface surface(kOrigin);
    DrawHeader(surface, kOrigin, c.game, c.senteWins, c.goteWins);
    EXPECT_EQ(surface.Texts(), (Texts{"point 0,0", c.text}));
  }
}

TEST(DrawBoardFrame, LabelsThenTenLinesEachWay) {
  RecordingSurface surface(kOrigin);
  DrawBoardFrame(surface, kOrigin);
  const Texts texts = surface.Texts();
  ASSERT_EQ(texts.size(), 18u * 2 + 20);
  // File 1 at the right, file 9 at the left; rank 1 at the top.
  EXPECT_EQ(Slice(texts, 0, 2), (Texts{"point 300,30", "print  1 "}));
  EXPECT_EQ(Slice(texts, 16, 2), (Texts{"point 60,30", "print  9 "}));
  EXPECT_EQ(Slice(texts, 18, 2), (Texts{"point 30,60", "print  1 "}));
  EXPECT_EQ(Slice(texts, 34, 2), (Texts{"point 30,300", "print  9 "}));
  EXPECT_EQ(texts[36], "line 58,58 58,328");
  EXPECT_EQ(texts[37], "line 88,58 88,328");
  EXPECT_EQ(texts[45], "line 328,58 328,328");
  EXPECT_EQ(texts[46], "line 58,58 328,58");
  EXPECT_EQ(texts[55], "line 58,328 328,328");
}

TEST(DrawHistogram, AxisTicksThenOneBarPerLength) {
  LengthHistogram histogram{};
  histogram[50] = 50;
  histogram[57] = 1;
  histogram[441] = 2;
  RecordingSurface surface(kOrigin);
  DrawHistogram(surface, kOrigin, histogram);
  const Texts texts = surface.Texts();
  ASSERT_EQ(texts.size(), 3u + 20 + 4 + 442);
  EXPECT_EQ(Slice(texts, 0, 3),
            (Texts{"line 0,350 0,335 cyan", "line 441,350 441,335 cyan", "line 0,350 441,350 cyan"}));
  EXPECT_EQ(texts[3], "line 20,350 20,345 magenta");
  EXPECT_EQ(texts[22], "line 400,350 400,345 magenta");
  // Green after magenta, so green shows where both fall.
  EXPECT_EQ(Slice(texts, 23, 4), (Texts{"line 100,350 100,340 green", "line 200,350 200,340 green",
                                        "line 300,350 300,340 green", "line 400,350 400,340 green"}));
  EXPECT_EQ(texts[27 + 0], "line 0,350 0,350 yellow");
  EXPECT_EQ(texts[27 + 50], "line 50,350 50,550 yellow");
  EXPECT_EQ(texts[27 + 57], "line 57,350 57,354 yellow");
  EXPECT_EQ(texts[27 + 441], "line 441,350 441,358 yellow");
}

TEST(DrawHistogram, BarPastTheOld16BitLimitKeepsGrowingDownward) {
  LengthHistogram histogram{};
  histogram[100] = 40000;
  RecordingSurface surface(kOrigin);
  DrawHistogram(surface, kOrigin, histogram);
  EXPECT_EQ(surface.Texts()[27 + 100], "line 100,350 100,160350 yellow");
}

TEST(DrawPosition, StartPositionWithBothHandsEmpty) {
  EngineState state;
  SetUpPosition(state);
  RecordingSurface surface(kOrigin);
  DrawPosition(surface, kOrigin, state);
  const Texts texts = surface.Texts();
  ASSERT_EQ(texts.size(), 81u * 3 + 2);
  // File by file from file 1, each from rank 1 down.
  EXPECT_EQ(Slice(texts, 0, 3), (Texts{"box 301,61 326,86 black", "point 300,60", "print 強"}));
  EXPECT_EQ(Slice(texts, 3, 3), (Texts{"box 301,91 326,116 black", "point 300,90", "print "}));
  EXPECT_EQ(Slice(texts, 27, 3), (Texts{"box 271,61 296,86 black", "point 270,60", "print 系"}));
  EXPECT_EQ(Slice(texts, 240, 3), (Texts{"box 61,301 86,326 black", "point 60,300", "print 香"}));
  EXPECT_EQ(Slice(texts, 243, 2), (Texts{"box 331,301 356,326 black", "box 331,121 356,146 black"}));
}

TEST(DrawPosition, ShrunkHandWipesTheSlotItLeft) {
  // Sente had 歩 銀 角 in slots 10 to 12 and dropped the silver: the box of slot
  // 11 reaches x 416 and so covers the old 角 of slot 12.
  EngineState state;
  SetUpPosition(state);
  GiveHand(state, Side::Sente, {PieceKind::Pawn, PieceKind::Bishop});
  GiveHand(state, Side::Gote, {PieceKind::Silver});
  RecordingSurface surface(kOrigin);
  DrawPosition(surface, kOrigin, state);
  const Texts texts = surface.Texts();
  ASSERT_EQ(texts.size(), 81u * 3 + 2 + 3 * 3);
  EXPECT_EQ(Slice(texts, 243, 11), (Texts{
                                       "box 331,301 356,326 black",
                                       "box 331,121 356,146 black",
                                       "box 331,301 386,326 black",
                                       "point 330,300",
                                       "print 歩",
                                       "box 361,301 416,326 black",
                                       "point 360,300",
                                       "print 角",
                                       "box 331,121 386,146 black",
                                       "point 330,120",
                                       "print 吟",
                                   }));
}

TEST(DrawMoveNumberAndSide, ErasedThenPrintedRightOfTheHeader) {
  RecordingSurface surface(kOrigin);
  DrawMoveNumber(surface, kOrigin, 1);
  DrawMoveNumber(surface, kOrigin, 70000);
  DrawSideToMove(surface, kOrigin, Side::Sente);
  DrawSideToMove(surface, kOrigin, Side::Gote);
  // The boxes start at x 238 and 348: the header's first 238 pixels stay.
  EXPECT_EQ(surface.Texts(), (Texts{
                                 "box 238,0 340,30 black",
                                 "point 240,0",
                                 "print 第 1 手",
                                 "box 238,0 340,30 black",
                                 "point 240,0",
                                 "print 第 70000 手",
                                 "box 348,0 450,30 black",
                                 "point 350,0",
                                 "print 先手",
                                 "box 348,0 450,30 black",
                                 "point 350,0",
                                 "print 後手",
                             }));
}

TEST(DrawMoveText, ShowsTheGlyphNowOnTheDestination) {
  struct Case {
    const char* name;
    Move move;
    Glyph onSource;
    Glyph onDestination;
    std::string text;
  };
  const Case kCases[] = {
      {"pawn step",
       {{7, 7}, {7, 6}},
       G(Side::Sente, PieceKind::Pawn),
       G(Side::Sente, PieceKind::Pawn),
       "print  7  7 歩 7  6 "},
      // Between PlaceMove and FinishMove the piece stands on both squares, the
      // destination already promoted.
      {"promoting silver",
       {{3, 4}, {3, 3}},
       G(Side::Sente, PieceKind::Silver),
       G(Side::Sente, PieceKind::Silver, true),
       "print  3  4 ぎ 3  3 "},
      {"sente drop",
       {{10, 9}, {5, 5}},
       G(Side::Sente, PieceKind::Pawn),
       G(Side::Sente, PieceKind::Pawn),
       "print  10  9 歩 5  5 "},
      {"gote drop",
       {{11, 6}, {5, 8}},
       G(Side::Gote, PieceKind::Rook),
       G(Side::Gote, PieceKind::Rook),
       "print  11  6 火 5  8 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BoardArray board;
    board[c.move.from] = c.onSource;
    board[c.move.to] = c.onDestination;
    RecordingSurface surface(kOrigin);
    DrawMoveText(surface, kOrigin, c.move, board);
    EXPECT_EQ(surface.Texts(), (Texts{"box 348,28 550,60 black", "point 350,30", c.text}));
  }
}

TEST(DrawFinalMove, ShowsTheCapturingPieceAsItStoodBefore) {
  // A rook taking the king inside the zone would promote, but a king capture
  // leaves the board alone: the line shows 飛, never 龍.
  BoardArray board;
  board(5, 5) = G(Side::Sente, PieceKind::Rook);
  board(5, 1) = G(Side::Gote, PieceKind::King);
  RecordingSurface surface(kOrigin);
  DrawFinalMove(surface, kOrigin, {{5, 5}, {5, 1}}, board);
  EXPECT_EQ(surface.Texts(), (Texts{"point 350,60", "print  5  5 飛 5  1 "}));
}

TEST(DrawResult, ClosingLineAndWinner) {
  RecordingSurface surface(kOrigin);
  DrawResult(surface, kOrigin, 57, Side::Sente);
  DrawResult(surface, kOrigin, 500, Side::Gote);
  EXPECT_EQ(surface.Texts(), (Texts{
                                 "point 350,90",
                                 "print 以上 57 手を持ちまして",
                                 "point 600,90",
                                 "print 先手の勝ち",
                                 "point 350,90",
                                 "print 以上 500 手を持ちまして",
                                 "point 600,90",
                                 "print 後手の勝ち",
                             }));
}

}  // namespace
