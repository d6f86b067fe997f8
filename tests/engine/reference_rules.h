#pragma once

#include <vector>

#include "engine/engine_state.h"

// The move rules exactly as the rule table words them: every one of the 80 other
// squares is tested against the one rule of the piece, in file-then-rank order,
// with gote's moves tested in the exchanged frame. Slow and literal on purpose, it
// is the oracle the engine's generator is compared with.
std::vector<Square> ReferenceDestinations(const BoardArray& board, Side side, Square from);
