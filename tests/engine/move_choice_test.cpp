// Choosing, placing and finishing moves, and the three as one: draws, promotion,
// captures, drops, the king's capture and the side with no move.

#include "engine/move_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace {

TEST(PickIndex, ValueJustBelowOneStaysInsideTheList) {
  for (const int n : {1, 2, 3, 79, 99}) {
    ScriptedRandom rng({0x1.fffffep-1f});
    EXPECT_EQ(PickIndex(rng, n), n - 1);
  }
  ScriptedRandom zero({0.0f});
  EXPECT_EQ(PickIndex(zero, 20), 0);
}

TEST(SeededRandomSource, SameSeedSameSequenceAndAlwaysBelowOne) {
  SeededRandomSource a(42);
  SeededRandomSource b(42);
  SeededRandomSource c(43);
  bool differs = false;
  for (int i = 0; i < 100000; ++i) {
    const float x = a.Next();
    ASSERT_EQ(x, b.Next());
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    differs |= x != c.Next();
  }
  EXPECT_TRUE(differs);
}

TEST(ChooseMove, TwoDrawsPerAttemptAndEmptySquaresAreThrownBack) {
  EngineState state;
  SetUpPosition(state);
  // 20 from-squares: index 16 is the bishop on (8, 8), boxed in; index 0 the pawn on
  // (1, 7), whose one destination is (1, 6).
  ScriptedRandom rng({16.5f / 20, 0.9f, 16.5f / 20, 0.3f, 0.0f, 0.7f});
  CandidateList lists;
  const std::optional<Move> move = ChooseMove(state, rng, lists);
  ASSERT_TRUE(move);
  EXPECT_EQ(*move, (Move{{1, 7}, {1, 6}}));
  EXPECT_EQ(rng.Draws(), 6u);
  EXPECT_EQ(lists.fromCount, 20);
  EXPECT_EQ(lists.toCount, 1);
}

TEST(ChooseMove, SingleFromSquareIsDrawnEveryTime) {
  EngineState state = EmptyPosition();
  Put(state, 5, 5, "王");
  Put(state, 1, 1, "凹");
  ScriptedRandom rng({0.99f, 0.99f});
  CandidateList lists;
  EXPECT_EQ(ChooseMove(state, rng, lists), (Move{{5, 5}, {6, 6}}));
  EXPECT_EQ(rng.Draws(), 2u);
}

// Sente's king in the corner walled in by its own pawns, none of which can move.
EngineState NoMovePosition() {
  EngineState state = EmptyPosition();
  Put(state, 1, 1, "王");
  Put(state, 2, 1, "歩");
  Put(state, 1, 2, "歩");
  Put(state, 2, 2, "歩");
  Put(state, 9, 9, "凹");
  return state;
}

TEST(ChooseMove, ReportsNoMoveOnceEveryFromSquareCameBackEmpty) {
  EngineState state = NoMovePosition();
  // Four from-squares; the second and third attempts draw squares already tried.
  ScriptedRandom rng({0.0f, 0.5f, 0.0f, 0.5f, 0.3f, 0.5f, 0.3f, 0.5f, 0.6f, 0.5f, 0.9f, 0.5f});
  CandidateList lists;
  EXPECT_EQ(ChooseMove(state, rng, lists), std::nullopt);
  EXPECT_EQ(rng.Draws(), 12u);
  EXPECT_EQ(lists.fromCount, 4);

  // With a piece in hand the side has a drop again.
  AddToHand(state, Side::Sente, "金");
  SeededRandomSource seeded(1);
  const std::optional<Move> drop = ChooseMove(state, seeded, lists);
  ASSERT_TRUE(drop);
  EXPECT_TRUE(drop->IsDrop());
}

// PlayMove ends in one of three ways; a game's end leaves the position as it was.
TEST(PlayMove, PromotionKingCaptureAndNoMove) {
  EngineState promoting = EmptyPosition();
  Put(promoting, 5, 4, "歩");
  Put(promoting, 9, 9, "王");
  Put(promoting, 1, 1, "凹");
  EngineState promoted = promoting;
  promoted.board(5, 4) = Glyph::Empty;
  Put(promoted, 5, 3, "と");
  promoted.sideToMove = Side::Gote;

  EngineState capture = EmptyPosition(Side::Gote);
  Put(capture, 1, 1, "凹");
  Put(capture, 5, 3, "符");
  Put(capture, 5, 4, "王");
  AddToHand(capture, Side::Gote, "歩");

  struct Case {
    const char* name;
    EngineState before;
    std::vector<float> draws;
    std::optional<Move> move;
    bool promoted;
    bool kingCaptured;
    Side winner;  // checked only when the game is over
    EngineState after;
  };
  const Case kCases[] = {
      {"promotion", promoting, {0.0f, 0.0f}, Move{{5, 4}, {5, 3}}, true, false, Side::Sente, promoted},
      // From-squares (1, 1), (5, 3), then the hand slot (10, 6).
      {"king captured", capture, {0.5f, 0.0f}, Move{{5, 3}, {5, 4}}, false, true, Side::Gote, capture},
      {"no move",
       NoMovePosition(),
       {0.0f, 0.5f, 0.3f, 0.5f, 0.6f, 0.5f, 0.9f, 0.5f},
       std::nullopt,
       false,
       false,
       Side::Gote,
       NoMovePosition()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineState state = c.before;
    ScriptedRandom rng(c.draws);
    CandidateList lists;
    const MoveOutcome outcome = PlayMove(state, rng, lists);
    EXPECT_EQ(rng.Draws(), c.draws.size());
    EXPECT_EQ(outcome.move, c.move);
    EXPECT_EQ(outcome.promoted, c.promoted);
    EXPECT_EQ(outcome.kingCaptured, c.kingCaptured);
    EXPECT_EQ(outcome.GameOver(), c.kingCaptured || !c.move);
    if (outcome.GameOver()) {
      EXPECT_EQ(outcome.winner, c.winner);
    }
    EXPECT_EQ(state, c.after);
  }
}

struct Placed {
  PlaceResult result;
  EngineState state;
};

Placed PlaceOn(EngineState state, Move move) {
  const PlaceResult result = PlaceMove(state, move);
  return {result, state};
}

TEST(PlaceMove, PromotionIsForcedForEligibleMovesOnly) {
  struct Case {
    std::string_view glyph;
    Side side;
    Square from;
    Square to;
    std::string_view after;
  };
  const Case kCases[] = {
      {"銀", Side::Sente, {5, 3}, {5, 4}, "ぎ"},  // leaving the zone still promotes
      {"歩", Side::Sente, {5, 4}, {5, 3}, "と"},  // entering it
      {"火", Side::Gote, {5, 6}, {5, 7}, "流"},  {"系", Side::Gote, {4, 5}, {5, 7}, "ケ"},
      {"銀", Side::Sente, {5, 5}, {5, 4}, "銀"},  // outside the zone
      {"吟", Side::Gote, {5, 3}, {5, 4}, "吟"},   // sente's zone is not gote's
      {"金", Side::Sente, {5, 4}, {5, 3}, "金"},  // golds and kings never promote
      {"緊", Side::Gote, {5, 7}, {5, 8}, "緊"},  {"王", Side::Sente, {5, 3}, {5, 2}, "王"},
      {"凹", Side::Gote, {5, 7}, {5, 8}, "凹"},  {"龍", Side::Sente, {5, 3}, {5, 1}, "龍"},  // already promoted
      {"ト", Side::Gote, {5, 8}, {5, 9}, "ト"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.glyph) + " to " + std::string(c.after));
    EngineState state = EmptyPosition(c.side);
    Put(state, c.from.file, c.from.rank, c.glyph);
    const Placed placed = PlaceOn(state, Move{c.from, c.to});
    EXPECT_FALSE(placed.result.gameOver);
    EXPECT_EQ(GlyphText(placed.state.board[c.to]), c.after);
    EXPECT_EQ(placed.result.promoted, c.after != c.glyph);
    // The source keeps its piece until the move is finished.
    EXPECT_EQ(GlyphText(placed.state.board[c.from]), c.glyph);
  }
}

TEST(PlaceMove, DropNeverPromotes) {
  EngineState state = EmptyPosition();
  AddToHand(state, Side::Sente, "歩");
  const Placed placed = PlaceOn(state, Move{{10, 9}, {5, 3}});
  EXPECT_EQ(GlyphText(placed.state.board(5, 3)), "歩");
  EXPECT_FALSE(placed.result.promoted);
}

TEST(PlaceMove, CapturedPieceEntersTheHandUnpromotedInTheCapturersGlyphs) {
  struct Case {
    Side side;
    std::string_view mover;
    std::string_view captured;
    std::string_view inHand;
  };
  constexpr Case kCases[] = {
      {Side::Sente, "飛", "午", "角"}, {Side::Gote, "画", "龍", "火"}, {Side::Sente, "飛", "符", "歩"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.captured));
    EngineState state = EmptyPosition(c.side);
    AddToHand(state, c.side, "金");
    Put(state, 5, 5, c.mover);
    Put(state, 5, 4, c.captured);
    const Placed placed = PlaceOn(state, Move{{5, 5}, {5, 4}});
    const HandList& hand = placed.state.Hand(c.side);
    EXPECT_EQ(hand.lastUsedSlot, 11);
    EXPECT_EQ(GlyphText(hand.slots[11]), c.inHand);
    EXPECT_EQ(GlyphText(placed.state.board(11, HandMirrorRank(c.side))), c.inHand);
    EXPECT_EQ(placed.state.Hand(Opponent(c.side)), state.Hand(Opponent(c.side)));
  }
}

TEST(PlaceMove, CapturingTheKingEndsTheGameAndChangesNothing) {
  EngineState state = EmptyPosition(Side::Gote);
  Put(state, 5, 3, "符");
  Put(state, 5, 4, "王");
  Put(state, 1, 1, "凹");
  AddToHand(state, Side::Gote, "歩");
  const Placed placed = PlaceOn(state, Move{{5, 3}, {5, 4}});
  EXPECT_TRUE(placed.result.gameOver);
  EXPECT_EQ(placed.result.winner, Side::Gote);
  EXPECT_EQ(placed.state, state);
}

TEST(FinishMove, DropClosesTheGapInListAndMirror) {
  struct Case {
    int droppedSlot;
    std::vector<std::string_view> left;
  };
  const Case kCases[] = {
      {11, {"歩", "角"}},
      {12, {"歩", "銀"}},
      {10, {"銀", "角"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.droppedSlot);
    EngineState state = EmptyPosition();
    for (const std::string_view glyph : {"歩", "銀", "角"}) AddToHand(state, Side::Sente, glyph);
    const Move move{{static_cast<std::int16_t>(c.droppedSlot), 9}, {5, 5}};
    PlaceMove(state, move);
    FinishMove(state, move);
    const HandList& hand = state.Hand(Side::Sente);
    EXPECT_EQ(hand.lastUsedSlot, 11);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(GlyphText(hand.slots[10 + i]), c.left[i]);
      EXPECT_EQ(GlyphText(state.board(10 + i, 9)), c.left[i]);
    }
    EXPECT_EQ(hand.slots[12], Glyph::Empty);
    EXPECT_EQ(state.board(12, 9), Glyph::Empty);
    EXPECT_EQ(state.sideToMove, Side::Gote);
  }
}

TEST(FinishMove, DroppingTheOnlyPieceEmptiesTheHand) {
  EngineState state = EmptyPosition(Side::Gote);
  AddToHand(state, Side::Gote, "緊");
  const Move move{{10, 6}, {5, 5}};
  PlaceMove(state, move);
  FinishMove(state, move);
  EXPECT_EQ(state.Hand(Side::Gote).lastUsedSlot, 9);
  EXPECT_EQ(state.board(10, 6), Glyph::Empty);
  EXPECT_EQ(GlyphText(state.board(5, 5)), "緊");
  EXPECT_EQ(state.sideToMove, Side::Sente);
}

TEST(FinishMove, BoardMoveEmptiesTheSource) {
  EngineState state = EmptyPosition();
  Put(state, 7, 7, "歩");
  const Move move{{7, 7}, {7, 6}};
  PlaceMove(state, move);
  FinishMove(state, move);
  EXPECT_EQ(state.board(7, 7), Glyph::Empty);
  EXPECT_EQ(GlyphText(state.board(7, 6)), "歩");
  EXPECT_EQ(state.sideToMove, Side::Gote);
}

TEST(PlaceMove, AHandCanHoldAllThirtyEightPieces) {
  // As many pieces as a side can ever hold, taken one by one by a sente rook.
  constexpr std::string_view kTaken[] = {"強", "系", "吟", "緊", "画", "火", "符", "符", "符", "符"};
  EngineState state = EmptyPosition();
  for (int i = 0; i < 38; ++i) {
    const std::string_view glyph = kTaken[i % 10];
    Put(state, 5, 5, glyph);
    Put(state, 5, 6, "飛");
    EXPECT_FALSE(PlaceMove(state, Move{{5, 6}, {5, 5}}).gameOver);
  }
  const HandList& hand = state.Hand(Side::Sente);
  EXPECT_EQ(hand.lastUsedSlot, 47);
  for (int slot = 10; slot <= 47; ++slot) {
    EXPECT_NE(hand.slots[slot], Glyph::Empty);
    EXPECT_EQ(state.board(slot, 9), hand.slots[slot]);
  }
  EXPECT_EQ(hand.slots[48], Glyph::Empty);
  EXPECT_EQ(state.board(48, 9), Glyph::Empty);
}

}  // namespace
