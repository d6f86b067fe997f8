#pragma once

#include <optional>

#include "engine/engine_state.h"
#include "engine/random_source.h"

// A random move of the side to move: a from-square drawn uniformly among all its
// from-squares, then a destination drawn uniformly among that square's; a square
// with no destination is thrown back and another one drawn. Every attempt takes
// exactly two draws. nullopt when no from-square has any destination, known once
// every one of them has been drawn and found empty.
std::optional<Move> ChooseMove(EngineState& state, RandomSource& rng);

struct PlaceResult {
  bool gameOver = false;
  Side winner = Side::Sente;  // meaningful only when gameOver
  bool promoted = false;       // the placed piece was promoted by this move
};

// Executes the move on the board and the mover's hand: capture into the hand,
// placement, forced promotion. The source is left as it is until FinishMove. A
// capture of the opponent's king ends the game and changes nothing at all.
PlaceResult PlaceMove(EngineState& state, Move move);

// Empties the move's source (a drop closes its gap in the hand) and passes the
// turn. Never called for the move that ended the game.
void FinishMove(EngineState& state, Move move);
