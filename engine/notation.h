#pragma once

#include <string>

#include "engine/engine_state.h"

// USI notation: "7g7f" for a board move (file digit, rank letter, a = rank 1), "P*5e"
// for a drop, with '+' appended when the move promoted.
std::string ToUsi(const EngineState& state, Move move, bool promoted);

// SFEN of the position with the given move number, e.g. the start position is
// "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1".
std::string ToSfen(const EngineState& state, long long moveNumber);
