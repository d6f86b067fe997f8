#pragma once

#include <functional>
#include <optional>

#include "engine/engine_state.h"
#include "engine/move_choice.h"
#include "engine/random_source.h"

struct GameResult {
  Side winner = Side::Sente;
  // Moves made, the king's capture included; the move a side could not make is
  // not counted.
  long long length = 0;
  std::optional<Move> finalMove;  // the king's capture; nullopt when a side had no move
};

// Called once for every move, numbered from 1, with the position the move was
// chosen on; the outcome of the last call ends the game.
using MoveObserver = std::function<void(const EngineState& before, long long moveNumber, const MoveOutcome& outcome)>;

// Plays the position out to the end of the game. With an observer, every move's
// starting position is copied for it; without one nothing is copied.
GameResult PlayToEnd(EngineState& state, RandomSource& rng, const MoveObserver& observe = {});

// A whole game: SetUpPosition, then PlayToEnd.
GameResult PlayGame(EngineState& state, RandomSource& rng, const MoveObserver& observe = {});
