// The glyph table, recognition by glyph, and the initial position.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/move_choice.h"
#include "engine/notation.h"
#include "engine_fixture.h"

namespace {

TEST(GlyphTable, EntriesAreNonEmptyAndPairwiseDifferent) {
  std::set<std::string_view> seen;
  for (int kind = 1; kind <= 8; ++kind) {
    for (int row = 1; row <= 4; ++row) {
      EXPECT_FALSE(kGlyphTable(kind, row).empty());
      EXPECT_TRUE(seen.insert(kGlyphTable(kind, row)).second) << kGlyphTable(kind, row);
    }
  }
  EXPECT_EQ(seen.size(), 32u);
}

TEST(GlyphTable, RecognitionByGlyph) {
  struct Case {
    std::string_view text;
    Side side;
    PieceKind kind;
    bool promoted;
  };
  constexpr Case kCases[] = {
      {"王", Side::Sente, PieceKind::King, false},  {"凹", Side::Gote, PieceKind::King, false},
      {"と", Side::Sente, PieceKind::Pawn, true},   {"符", Side::Gote, PieceKind::Pawn, false},
      {"香", Side::Sente, PieceKind::Lance, false}, {"キ", Side::Gote, PieceKind::Lance, true},
      {"馬", Side::Sente, PieceKind::Bishop, true}, {"流", Side::Gote, PieceKind::Rook, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.text));
    const Glyph g = FindGlyph(c.text);
    ASSERT_NE(g, Glyph::Empty);
    EXPECT_EQ(SideOf(g), c.side);
    EXPECT_EQ(KindOf(g), c.kind);
    EXPECT_EQ(IsPromoted(g), c.promoted);
    EXPECT_EQ(GlyphText(g), c.text);
  }
  EXPECT_EQ(FindGlyph(""), Glyph::Empty);
  EXPECT_EQ(FindGlyph("x"), Glyph::Empty);
  EXPECT_EQ(GlyphText(Glyph::Empty), "");
}

// Every cell of the board array that may hold a piece, hand mirrors included.
int PiecesOnBoardArray(const EngineState& state) {
  int count = 0;
  for (int file = 0; file < kBoardArrayFiles; ++file) {
    for (int rank = 0; rank < kBoardArrayRanks; ++rank) count += state.board(file, rank) != Glyph::Empty;
  }
  return count;
}

TEST(SetUpPosition, PlacesTheInitialPosition) {
  EngineState state;
  SetUpPosition(state);
  EXPECT_EQ(ToSfen(state, 1), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  EXPECT_EQ(PiecesOnBoardArray(state), 40);
  EXPECT_EQ(GlyphText(state.board(5, 9)), "王");
  EXPECT_EQ(GlyphText(state.board(5, 1)), "凹");
  EXPECT_EQ(GlyphText(state.board(8, 8)), "角");
  EXPECT_EQ(GlyphText(state.board(8, 2)), "火");
  EXPECT_EQ(state.sideToMove, Side::Sente);
  for (const Side side : {Side::Sente, Side::Gote}) {
    EXPECT_EQ(state.Hand(side).lastUsedSlot, 9);
    for (const Glyph g : state.Hand(side).slots) EXPECT_EQ(g, Glyph::Empty);
  }
}

TEST(SetUpPosition, ClearsHandsAndMirrorsLeftByAGame) {
  EngineState fresh;
  SetUpPosition(fresh);

  EngineState state = EmptyPosition(Side::Gote);
  for (int i = 0; i < 19; ++i) {
    AddToHand(state, Side::Sente, "歩");
    AddToHand(state, Side::Gote, "銀");
  }
  Put(state, 5, 5, "龍");
  SetUpPosition(state);
  EXPECT_EQ(state, fresh);
}

TEST(Notation, SfenAndUsiOfHandsDropsAndPromotions) {
  EngineState state = EmptyPosition(Side::Gote);
  Put(state, 5, 9, "王");
  Put(state, 5, 1, "凹");
  Put(state, 1, 1, "と");
  Put(state, 9, 9, "午");
  AddToHand(state, Side::Sente, "歩");
  AddToHand(state, Side::Sente, "飛");
  AddToHand(state, Side::Sente, "歩");
  AddToHand(state, Side::Gote, "画");
  EXPECT_EQ(ToSfen(state, 42), "4k3+P/9/9/9/9/9/9/9/+b3K4 w R2Pb 42");
  EXPECT_EQ(ToUsi(state, Move{{11, 9}, {5, 5}}, false), "R*5e");
  EXPECT_EQ(ToUsi(state, Move{{10, 6}, {5, 5}}, false), "B*5e");
  EXPECT_EQ(ToUsi(state, Move{{7, 7}, {7, 6}}, false), "7g7f");
  EXPECT_EQ(ToUsi(state, Move{{2, 4}, {2, 3}}, true), "2d2c+");
}

}  // namespace
