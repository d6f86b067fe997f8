#include "engine/move_choice.h"

#include <array>
#include <cassert>

std::optional<Move> ChooseMove(const EngineState& state, RandomSource& rng, CandidateList& lists) {
  const Side side = state.sideToMove;
  CollectFromSquares(state, side, lists);
  const int n = lists.fromCount;
  if (n == 0) return std::nullopt;

  // A from-square already found empty is not asked again: its answer cannot change
  // on the same position, and an empty answer leaves the to lists as they were.
  // Once every from-square has come back empty the side has no move at all.
  std::array<bool, kCandidateCapacity> foundEmpty{};
  int emptyCount = 0;
  for (;;) {
    const int k = PickIndex(rng, n);
    const Square from = lists.From(k);
    int m = 0;
    if (!foundEmpty[k]) {
      CollectDestinations(state, side, from, lists);
      m = lists.toCount;
    }
    // The second draw of the attempt is made even when there is nothing to pick.
    if (m > 0) return Move{from, lists.To(PickIndex(rng, m))};
    rng.Next();
    if (!foundEmpty[k]) {
      foundEmpty[k] = true;
      if (++emptyCount == n) return std::nullopt;
    }
  }
}

PlaceResult PlaceMove(EngineState& state, Move move) {
  BoardArray& board = state.board;
  const Side s = state.sideToMove;
  const Side o = Opponent(s);
  const Glyph moving = board[move.from];
  assert(IsOwnPiece(moving, s));

  // Decided on the position before the move: a board move of anything but a gold or
  // a king that starts or ends in the mover's promotion zone.
  const PieceKind movingKind = KindOf(moving);
  const bool eligible = !move.IsDrop() && movingKind != PieceKind::Gold && movingKind != PieceKind::King &&
                        (InPromotionZone(s, move.from.rank) || InPromotionZone(s, move.to.rank));

  const Glyph target = board[move.to];
  if (target == UnpromotedGlyph(o, PieceKind::King)) return {.gameOver = true, .winner = s};

  if (target != Glyph::Empty) {
    assert(SideOf(target) == o);
    // A captured piece changes sides and loses its promotion.
    AddToHand(state, s, KindOf(target));
  }

  board[move.to] = moving;
  const bool promotes = eligible && !IsPromoted(moving);
  if (promotes) board[move.to] = PromotedGlyph(s, movingKind);
  return {.gameOver = false, .winner = s, .promoted = promotes};
}

void FinishMove(EngineState& state, Move move) {
  const Side s = state.sideToMove;
  if (move.IsDrop()) {
    // The dropped piece leaves the hand and the pieces after it close the gap; the
    // shift (or emptying the last slot) also clears the source cell.
    HandList& hand = state.Hand(s);
    const int mirrorRank = HandMirrorRank(s);
    const int last = hand.lastUsedSlot;
    for (int j = move.from.file + 1; j <= last; ++j) {
      hand.slots[j - 1] = hand.slots[j];
      state.board(j - 1, mirrorRank) = hand.slots[j];
    }
    hand.slots[last] = Glyph::Empty;
    state.board(last, mirrorRank) = Glyph::Empty;
    --hand.lastUsedSlot;
  } else {
    state.board[move.from] = Glyph::Empty;
  }
  state.sideToMove = Opponent(s);
}
