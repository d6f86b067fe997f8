// Long seeded runs of whole games: the invariants that hold after every move, the
// destination generator against the literal rule table, and how a game is played
// to its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game.h"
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
  CandidateList lists;
  long long totalMoves = 0;
  for (int game = 0; game < 2000; ++game) {
    SCOPED_TRACE(testing::Message() << "game " << game);
    SetUpPosition(state);
    Side expectedToMove = Side::Sente;
    for (;;) {
      ASSERT_EQ(state.sideToMove, expectedToMove);
      const Side mover = state.sideToMove;
      const MoveOutcome outcome = PlayMove(state, rng, lists);
      ASSERT_TRUE(outcome.move) << "a side was left without moves";
      ++totalMoves;
      if (outcome.kingCaptured) {
        // The capture changes nothing, so the king still stands on the target.
        EXPECT_EQ(outcome.winner, mover);
        EXPECT_EQ(state.board[outcome.move->to], UnpromotedGlyph(Opponent(mover), PieceKind::King));
        break;
      }
      ASSERT_EQ(Inconsistency(state), "") << "after move " << totalMoves;
      expectedToMove = Opponent(expectedToMove);
    }
  }
  EXPECT_GT(totalMoves, 2000 * 20);
}

TEST(RandomGames, DestinationsMatchTheLiteralRuleTable) {
  SeededRandomSource rng(99);
  EngineState state;
  CandidateList lists;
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
      const MoveOutcome outcome = PlayMove(state, rng, lists);
      ASSERT_TRUE(outcome.move);
      if (outcome.kingCaptured) break;
    }
  }
  EXPECT_GT(compared, 100000);
}

struct Observed {
  EngineState before;
  long long moveNumber;
  MoveOutcome outcome;
};

// The game PlayGame plays, step by step with PlayMove on the same random sequence:
// the observer must see each move on the position it was chosen on.
TEST(PlayGame, ObserverSeesEveryMoveOnItsStartingPositionAndTheResultMatchesTheLast) {
  for (const std::uint64_t seed : {1u, 5u, 2026u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    SeededRandomSource rng(seed);
    EngineState state;
    std::vector<Observed> seen;
    const GameResult result = PlayGame(state, rng, [&](const EngineState& before, long long n, const MoveOutcome& o) {
      seen.push_back({before, n, o});
    });

    SeededRandomSource stepRng(seed);
    EngineState stepped;
    SetUpPosition(stepped);
    CandidateList lists;
    ASSERT_FALSE(seen.empty());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "move " << i + 1);
      ASSERT_EQ(seen[i].moveNumber, static_cast<long long>(i) + 1);
      ASSERT_EQ(seen[i].before, stepped);
      const MoveOutcome outcome = PlayMove(stepped, stepRng, lists);
      ASSERT_EQ(seen[i].outcome.move, outcome.move);
      ASSERT_EQ(seen[i].outcome.promoted, outcome.promoted);
      ASSERT_EQ(seen[i].outcome.GameOver(), i + 1 == seen.size());
    }
    EXPECT_EQ(state, stepped);
    EXPECT_EQ(result.length, static_cast<long long>(seen.size()));
    EXPECT_EQ(result.winner, seen.back().outcome.winner);
    EXPECT_EQ(result.finalMove, seen.back().outcome.move);
    EXPECT_EQ(rng.Next(), stepRng.Next());

    // Unobserved, the same game.
    SeededRandomSource again(seed);
    EngineState quiet;
    const GameResult unobserved = PlayGame(quiet, again);
    EXPECT_EQ(quiet, state);
    EXPECT_EQ(unobserved.length, result.length);
    EXPECT_EQ(unobserved.winner, result.winner);
    EXPECT_EQ(unobserved.finalMove, result.finalMove);
  }
}

// A king walled into its corner by its own pawns, none of which can move.
EngineState Stuck(Side side) {
  const bool sente = side == Side::Sente;
  EngineState state = EmptyPosition(side);
  const int corner = sente ? 1 : 9;
  const int inner = sente ? 2 : 8;
  const std::string_view pawn = sente ? "歩" : "符";
  Put(state, corner, corner, sente ? "王" : "凹");
  Put(state, inner, corner, pawn);
  Put(state, corner, inner, pawn);
  Put(state, inner, inner, pawn);
  return state;
}

TEST(PlayToEnd, SideWithoutAMoveLosesAndItsMissingMoveIsNotCounted) {
  // Sente stuck at once: no move made.
  EngineState senteStuck = Stuck(Side::Sente);
  Put(senteStuck, 9, 1, "凹");
  // Sente's king makes one move far from the corner, then gote is stuck.
  EngineState goteStuck = Stuck(Side::Gote);
  goteStuck.sideToMove = Side::Sente;
  Put(goteStuck, 1, 1, "王");
  struct Case {
    const char* name;
    EngineState start;
    Side winner;
    long long length;
  };
  const Case kCases[] = {{"sente stuck", senteStuck, Side::Gote, 0}, {"gote stuck", goteStuck, Side::Sente, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EngineState state = c.start;
    SeededRandomSource rng(3);
    const GameResult result = PlayToEnd(state, rng);
    EXPECT_EQ(result.winner, c.winner);
    EXPECT_EQ(result.length, c.length);
    EXPECT_EQ(result.finalMove, std::nullopt);
  }
}

}  // namespace
