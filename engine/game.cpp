#include "engine/game.h"

#include "engine/candidates.h"

GameResult PlayToEnd(EngineState& state, RandomSource& rng, const MoveObserver& observe) {
  CandidateList lists;
  EngineState before;
  for (long long moveNumber = 1;; ++moveNumber) {
    if (observe) before = state;
    const MoveOutcome outcome = PlayMove(state, rng, lists);
    if (observe) observe(before, moveNumber, outcome);
    if (!outcome.move) return {.winner = outcome.winner, .length = moveNumber - 1, .finalMove = std::nullopt};
    if (outcome.kingCaptured) return {.winner = outcome.winner, .length = moveNumber, .finalMove = outcome.move};
  }
}

GameResult PlayGame(EngineState& state, RandomSource& rng, const MoveObserver& observe) {
  SetUpPosition(state);
  return PlayToEnd(state, rng, observe);
}
