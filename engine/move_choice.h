#pragma once

#include <optional>

#include "engine/candidates.h"
#include "engine/engine_state.h"
#include "engine/random_source.h"

// A random move of the side to move: a from-square drawn uniformly among all its
// from-squares, then a destination drawn uniformly among that square's; a square
// with no destination is thrown back and another one drawn. Every attempt takes
// exactly two draws. nullopt when no from-square has any destination, known once
// every one of them has been drawn and found empty. The lists are left as the last
// attempt filled them.
std::optional<Move> ChooseMove(const EngineState& state, RandomSource& rng, CandidateList& lists);

struct PlaceResult {
  bool gameOver = false;
  Side winner = Side::Sente;  // meaningful only when gameOver
  bool promoted = false;      // the placed piece was promoted by this move
};

// Executes the move on the board and the mover's hand: capture into the hand,
// placement, forced promotion. The source is left as it is until FinishMove. A
// capture of the opponent's king ends the game and changes nothing at all.
PlaceResult PlaceMove(EngineState& state, Move move);

// Empties the move's source (a drop closes its gap in the hand) and passes the
// turn. Never called for the move that ended the game.
void FinishMove(EngineState& state, Move move);

// What one move did.
struct MoveOutcome {
  std::optional<Move> move;   // nullopt: the side to move had no move at all and loses
  bool promoted = false;      // the moved piece was promoted by this move
  bool kingCaptured = false;  // the move took the opponent's king; the position is as before it
  Side winner = Side::Sente;  // meaningful only when GameOver()

  bool GameOver() const { return !move || kingCaptured; }
};

// One whole move of the side to move: ChooseMove, PlaceMove and, unless the move
// ended the game, FinishMove. A caller that shows a move between placing and
// finishing it makes the three calls itself. Inline: it sits in every loop of
// moves, where a call of its own would add to the cost of each move.
inline MoveOutcome PlayMove(EngineState& state, RandomSource& rng, CandidateList& lists) {
  const std::optional<Move> move = ChooseMove(state, rng, lists);
  // A side that cannot move at all loses, as in shogi.
  if (!move) return {.move = std::nullopt, .winner = state.OpponentToMove()};
  const PlaceResult placed = PlaceMove(state, *move);
  if (!placed.gameOver) FinishMove(state, *move);
  return {.move = move, .promoted = placed.promoted, .kingCaptured = placed.gameOver, .winner = placed.winner};
}
