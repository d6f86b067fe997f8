// Long seeded runs of whole games: the invariants that hold after every move, and
// the destination generator against the literal rule table.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/move_choice.h"
#include "engine_fixture.h"
#include "reference_rules.h"

namespace {

bool IsPlaceholder(Glyph g) {
  const PieceKind kind = KindOf(g);
  return g != Glyph::Empty && IsPromoted(g) && (kind == PieceKind::Gold || kind == PieceKind::King);
}

// The invariants of a finished move: each hand equals its mirror, every piece is
// in exactly one place, and no placeholder glyph exists anywhere. Returns the first
// violation found, or an empty string. Plain checks keep the long run quick.
std::string Inconsistency(const EngineState& state) {
  const auto where = [](const char* what, int a, int b) {
    return std::string(what) + " at " + std::to_string(a) + "," + std::to_string(b);
  };
  int pieces = 0;
  for (int file = 0; file < kBoardArrayFiles; ++file) {
    for (int rank = 0; rank < kBoardArrayRanks; ++rank) {
      const Glyph g = state.board(file, rank);
      if (IsPlaceholder(g)) return where("placeholder glyph", file, rank);
      const bool onBoard = file >= 1 && file <= 9 && rank >= 1 && rank <= 9;
      const bool mirrorRow = file >= 10 && (rank == 6 || rank == 9);
      if (onBoard) pieces += g != Glyph::Empty;
      if (!onBoard && !mirrorRow && g != Glyph::Empty) return where("glyph outside board and mirrors", file, rank);
    }
  }
  for (const Side side : {Side::Sente, Side::Gote}) {
    const HandList& hand = state.Hand(side);
    if (hand.lastUsedSlot < 9 || hand.lastUsedSlot > 47) return where("last used slot", int(side), hand.lastUsedSlot);
    for (int slot = 0; slot < kHandListSlots; ++slot) {
      const Glyph g = hand.slots[slot];
      const bool used = slot >= 10 && slot <= hand.lastUsedSlot;
      if ((g != Glyph::Empty) != used) return where("hand slot use", int(side), slot);
      if (used && g != UnpromotedGlyph(side, KindOf(g))) return where("foreign glyph in hand", int(side), slot);
      if (slot >= 10 && slot < kBoardArrayFiles && state.board(slot, HandMirrorRank(side)) != g) {
        return where("mirror differs from hand", int(side), slot);
      }
    }
    pieces += hand.Count();
  }
  return pieces == 40 ? "" : "piece count " + std::to_string(pieces);
}

TEST(RandomGames, InvariantsHoldAfterEveryMoveAndEveryGameEndsWithAKingCapture) {
  SeededRandomSource rng(2026);
  EngineState state;
  long long totalMoves = 0;
  for (int game = 0; game < 2000; ++game) {
    SCOPED_TRACE(testing::Message() << "game " << game);
    SetUpPosition(state);
    Side expectedToMove = Side::Sente;
    for (;;) {
      ASSERT_EQ(state.sideToMove, expectedToMove);
      const std::optional<Move> move = ChooseMove(state, rng);
      ASSERT_TRUE(move) << "a side was left without moves";
      const Side mover = state.sideToMove;
      const Glyph target = state.board[move->to];
      const PlaceResult result = PlaceMove(state, *move);
      ++totalMoves;
      if (result.gameOver) {
        EXPECT_EQ(result.winner, mover);
        EXPECT_EQ(target, UnpromotedGlyph(Opponent(mover), PieceKind::King));
        break;
      }
      FinishMove(state, *move);
      ASSERT_EQ(Inconsistency(state), "") << "after move " << totalMoves;
      expectedToMove = Opponent(expectedToMove);
    }
  }
  EXPECT_GT(totalMoves, 2000 * 20);
}

TEST(RandomGames, DestinationsMatchTheLiteralRuleTable) {
  SeededRandomSource rng(99);
  EngineState state;
  long long compared = 0;
  for (int game = 0; game < 150; ++game) {
    SetUpPosition(state);
    for (;;) {
      for (const Side side : {Side::Sente, Side::Gote}) {
        for (const Square from : FromSquares(state, side)) {
          ASSERT_EQ(Destinations(state, side, from), ReferenceDestinations(state.board, side, from))
              << "game " << game << " side " << int(side) << " from " << from.file << "," << from.rank;
          ++compared;
        }
      }
      const std::optional<Move> move = ChooseMove(state, rng);
      ASSERT_TRUE(move);
      if (PlaceMove(state, *move).gameOver) break;
      FinishMove(state, *move);
    }
  }
  EXPECT_GT(compared, 100000);
}

}  // namespace
