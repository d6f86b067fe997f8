// From-squares and destinations: the scan orders and the rule of every piece.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>

#include "engine_fixture.h"

namespace {

EngineState Initial(Side toMove) {
  EngineState state;
  SetUpPosition(state);
  state.sideToMove = toMove;
  return state;
}

int TotalDestinations(const EngineState& state, Side side) {
  int total = 0;
  for (const Square from : FromSquares(state, side)) total += static_cast<int>(Destinations(state, side, from).size());
  return total;
}

TEST(CollectFromSquares, InitialPositionInFileThenRankOrder) {
  const EngineState state = Initial(Side::Sente);
  EXPECT_EQ(FromSquares(state, Side::Sente),
            Squares({{1, 7}, {1, 9}, {2, 7}, {2, 8}, {2, 9}, {3, 7}, {3, 9}, {4, 7}, {4, 9}, {5, 7},
                     {5, 9}, {6, 7}, {6, 9}, {7, 7}, {7, 9}, {8, 7}, {8, 8}, {8, 9}, {9, 7}, {9, 9}}));
  const std::vector<Square> gote = FromSquares(state, Side::Gote);
  ASSERT_EQ(gote.size(), 20u);
  EXPECT_EQ(gote.front(), (Square{1, 1}));
  EXPECT_EQ(gote.back(), (Square{9, 3}));
  EXPECT_EQ(TotalDestinations(state, Side::Sente), 30);
  EXPECT_EQ(TotalDestinations(state, Side::Gote), 30);
}

TEST(CollectFromSquares, HandSlotsFollowTheBoardAtTheirMirrorAddresses) {
  EngineState state = EmptyPosition();
  Put(state, 5, 9, "王");
  Put(state, 5, 1, "凹");
  AddToHand(state, Side::Sente, "歩");
  AddToHand(state, Side::Sente, "歩");
  AddToHand(state, Side::Gote, "金");
  EXPECT_EQ(FromSquares(state, Side::Sente), Squares({{5, 9}, {10, 9}, {11, 9}}));
  EXPECT_EQ(FromSquares(state, Side::Gote), Squares({{5, 1}, {10, 6}}));
  // Two pieces of one kind in hand drop alike.
  EXPECT_EQ(Destinations(state, Side::Sente, {10, 9}), Destinations(state, Side::Sente, {11, 9}));
}

TEST(CollectDestinations, InitialPositionPieces) {
  struct Case {
    Side side;
    Square from;
    std::vector<Square> expected;
  };
  const Case kCases[] = {
      {Side::Sente, {2, 8}, Squares({{1, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}, {7, 8}})},
      {Side::Sente, {5, 9}, Squares({{4, 8}, {5, 8}, {6, 8}})},
      {Side::Sente, {8, 8}, {}},
      {Side::Sente, {8, 9}, {}},
      {Side::Sente, {2, 9}, {}},
      {Side::Gote, {8, 2}, Squares({{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {9, 2}})},
      {Side::Gote, {1, 3}, Squares({{1, 4}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "side " << int(c.side) << " from " << c.from.file << c.from.rank);
    EXPECT_EQ(Destinations(Initial(c.side), c.side, c.from), c.expected);
  }
}

TEST(CollectDestinations, SteppingPiecesOnAnEmptyBoard) {
  struct Case {
    std::string_view glyph;
    Side side;
    std::vector<Square> expected;
  };
  const Case kCases[] = {
      {"銀", Side::Sente, Squares({{4, 4}, {4, 6}, {5, 4}, {6, 4}, {6, 6}})},
      {"吟", Side::Gote, Squares({{4, 4}, {4, 6}, {5, 6}, {6, 4}, {6, 6}})},
      {"金", Side::Sente, Squares({{4, 4}, {4, 5}, {5, 4}, {5, 6}, {6, 4}, {6, 5}})},
      {"緊", Side::Gote, Squares({{4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 5}, {6, 6}})},
      {"と", Side::Sente, Squares({{4, 4}, {4, 5}, {5, 4}, {5, 6}, {6, 4}, {6, 5}})},
      {"ケ", Side::Gote, Squares({{4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 5}, {6, 6}})},
      {"桂", Side::Sente, Squares({{4, 3}, {6, 3}})},
      {"系", Side::Gote, Squares({{4, 7}, {6, 7}})},
      {"歩", Side::Sente, Squares({{5, 4}})},
      {"符", Side::Gote, Squares({{5, 6}})},
      {"王", Side::Sente, Squares({{4, 4}, {4, 5}, {4, 6}, {5, 4}, {5, 6}, {6, 4}, {6, 5}, {6, 6}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.glyph));
    EngineState state = EmptyPosition(c.side);
    Put(state, 5, 5, c.glyph);
    EXPECT_EQ(Destinations(state, c.side, {5, 5}), c.expected);
  }
}

TEST(CollectDestinations, SlidersStopAtTheFirstPieceAndTakeOnlyTheOpponents) {
  EngineState lance = EmptyPosition();
  Put(lance, 5, 9, "香");
  Put(lance, 5, 4, "符");
  Put(lance, 5, 2, "歩");
  EXPECT_EQ(Destinations(lance, Side::Sente, {5, 9}), Squares({{5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}}));

  EngineState bishop = EmptyPosition();
  Put(bishop, 5, 5, "角");
  Put(bishop, 3, 3, "符");
  Put(bishop, 7, 7, "歩");
  const std::vector<Square> got = Destinations(bishop, Side::Sente, {5, 5});
  EXPECT_EQ(got, Squares({{1, 9}, {2, 8}, {3, 3}, {3, 7}, {4, 4}, {4, 6}, {6, 4}, {6, 6}, {7, 3}, {8, 2}, {9, 1}}));

  // A gote lance slides toward rank 9 and never back.
  EngineState goteLance = EmptyPosition(Side::Gote);
  Put(goteLance, 3, 6, "強");
  Put(goteLance, 3, 8, "歩");
  EXPECT_EQ(Destinations(goteLance, Side::Gote, {3, 6}), Squares({{3, 7}, {3, 8}}));
}

TEST(CollectDestinations, PromotedBishopAndRookAddTheKingSteps) {
  for (const std::string_view glyph : {"馬", "龍", "午", "流"}) {
    SCOPED_TRACE(std::string(glyph));
    EngineState state = EmptyPosition(SideOf(FindGlyph(glyph)));
    Put(state, 5, 5, glyph);
    EXPECT_EQ(Destinations(state, state.sideToMove, {5, 5}).size(), 20u);
  }
  // A long move along the other piece's line stays forbidden.
  EngineState state = EmptyPosition();
  Put(state, 5, 5, "馬");
  const std::vector<Square> got = Destinations(state, Side::Sente, {5, 5});
  EXPECT_NE(std::find(got.begin(), got.end(), Square{5, 4}), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), Square{5, 3}), got.end());
}

TEST(CollectDestinations, KingMayTakeTheOpposingKingAndStepIntoAttack) {
  EngineState state = EmptyPosition();
  Put(state, 5, 5, "王");
  Put(state, 5, 4, "凹");
  Put(state, 1, 6, "火");  // attacks the whole of rank 6
  const std::vector<Square> got = Destinations(state, Side::Sente, {5, 5});
  EXPECT_EQ(got.size(), 8u);
  EXPECT_NE(std::find(got.begin(), got.end(), Square{5, 4}), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), Square{5, 6}), got.end());
}

TEST(CollectDestinations, DropRules) {
  EngineState pawn = EmptyPosition();
  Put(pawn, 3, 7, "歩");
  Put(pawn, 4, 4, "と");
  Put(pawn, 5, 3, "符");
  AddToHand(pawn, Side::Sente, "歩");
  const std::vector<Square> got = Destinations(pawn, Side::Sente, {10, 9});
  EXPECT_EQ(got.size(), 62u);
  for (const Square sq : got) {
    EXPECT_NE(sq.file, 3);
    EXPECT_NE(sq.rank, 1);
    EXPECT_FALSE(sq == (Square{4, 4}) || sq == (Square{5, 3}));
  }

  struct Case {
    std::string_view glyph;
    Side side;
    int firstRank;
    int lastRank;
  };
  constexpr Case kCases[] = {
      {"桂", Side::Sente, 3, 9}, {"系", Side::Gote, 1, 7}, {"香", Side::Sente, 2, 9},
      {"強", Side::Gote, 1, 8},  {"符", Side::Gote, 1, 8}, {"金", Side::Sente, 1, 9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.glyph));
    EngineState state = EmptyPosition(c.side);
    AddToHand(state, c.side, c.glyph);
    const std::vector<Square> drops =
        Destinations(state, c.side, {10, static_cast<std::int16_t>(HandMirrorRank(c.side))});
    EXPECT_EQ(static_cast<int>(drops.size()), 9 * (c.lastRank - c.firstRank + 1));
    for (const Square sq : drops) {
      EXPECT_GE(sq.rank, c.firstRank);
      EXPECT_LE(sq.rank, c.lastRank);
    }
  }
}

TEST(CollectDestinations, DropNeverCapturesAndOnlyTheOwnUnpromotedPawnBlocksAFile) {
  EngineState state = EmptyPosition(Side::Gote);
  Put(state, 5, 9, "王");
  Put(state, 5, 1, "凹");
  Put(state, 2, 5, "符");  // gote's own pawn: file 2 is closed
  Put(state, 3, 5, "ト");  // promoted: file 3 stays open
  Put(state, 4, 5, "歩");  // sente's pawn: file 4 stays open
  AddToHand(state, Side::Gote, "符");
  const std::vector<Square> drops = Destinations(state, Side::Gote, {10, 6});
  for (const Square sq : drops) {
    EXPECT_NE(sq.file, 2);
    EXPECT_NE(sq.rank, 9);
    EXPECT_EQ(state.board[sq], Glyph::Empty);
  }
  EXPECT_EQ(drops.size(), 8u * 8u - 3u);  // files 1, 3-9 by ranks 1-8, less (5, 1), (3, 5), (4, 5)
}

TEST(CollectDestinations, LargestListIsADropWithOnlyTheKingsOnTheBoard) {
  EngineState state = EmptyPosition();
  Put(state, 5, 9, "王");
  Put(state, 5, 1, "凹");
  for (const std::string_view glyph : {"金", "銀", "角", "飛"}) {
    AddToHand(state, Side::Sente, glyph);
    EXPECT_EQ(
        Destinations(state, Side::Sente, {static_cast<std::int16_t>(state.Hand(Side::Sente).lastUsedSlot), 9}).size(),
        79u);
  }
}

#ifndef NDEBUG
// The lists sit one after another in the CandidateList, so entries written past
// the from lists land in the to lists, which this marker fills.
constexpr std::int16_t kMarker = 0x7EAD;
CandidateList overfilledLists;

void EndByMarker(int) {
  const auto& to = overfilledLists.toFile;
  const bool untouched = std::all_of(to.begin(), to.end(), [](std::int16_t v) { return v == kMarker; });
  _exit(untouched ? 0 : 1);
}
#endif

// No game gets there (a side has at most 39 from-squares), but a broken position
// could: a full board of its own pieces and 38 in hand make 119. The check must
// stop it before the first entry past the lists is written, not after.
TEST(CollectFromSquares, TooManyFromSquaresStopBeforeAnyWritePastTheLists) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is an assertion, compiled out here";
#else
  EngineState state = EmptyPosition();
  for (int file = 1; file <= kBoardSize; ++file) {
    for (int rank = 1; rank <= kBoardSize; ++rank) Put(state, file, rank, "歩");
  }
  while (state.Hand(Side::Sente).lastUsedSlot < kMaxHandLastSlot) AddToHand(state, Side::Sente, "金");
  overfilledLists.toFile.fill(kMarker);
  EXPECT_EXIT(
      {
        std::signal(SIGABRT, EndByMarker);
        CollectFromSquares(state, Side::Sente, overfilledLists);
        _exit(2);
      },
      testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
