#pragma once

#include "engine/engine_state.h"

// Where the side to move can move from: its board pieces in file-then-rank order
// (file 1 first, rank 1 first within a file), then every hand slot 10..last in
// order, each at its mirror address. Fills the from lists and the from-count.
void CollectFromSquares(EngineState& state, Side side);

// Every square the piece on `from` (a board square or a hand mirror cell) may be
// placed on, in file-then-rank order. Shogi moves without any notion of check:
// captures of any piece, the king included, are listed. Fills the to lists and the
// to-count, which may be 0.
void CollectDestinations(EngineState& state, Side side, Square from);
