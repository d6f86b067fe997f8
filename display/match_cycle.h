#pragma once

#include <functional>
#include <utility>

#include "display/drawing_surface.h"
#include "display/event_pump.h"
#include "display/game_choices.h"
#include "display/statistics.h"
#include "engine/candidates.h"
#include "engine/engine_state.h"
#include "engine/random_source.h"

inline constexpr float kFontSizePoints = 17.0f;

class MatchCycle {
 public:
  MatchCycle(DrawingSurface& surface, RandomSource& rng, EventPump& pump, const StopFlag& stopFlag, Pacing pacing = {});

  // Zeroes the statistics and sets up a fresh engine state. The random source is
  // seeded by whoever made it, once.
  void PrepareMatch();

  // Plays games until a stop test finds the flag raised; returns only then, at
  // once, leaving the screen, the engine and the statistics as they stand.
  void RunMatchCycle();

  const MatchStatistics& Statistics() const { return statistics_; }
  MatchStatistics& Statistics() { return statistics_; }  // tests start near the limits
  const EngineState& Engine() const { return engine_; }
  LayoutOrigin Origin() const { return origin_; }

  // What sets the board up at the start of every game; SetUpPosition unless a test
  // wants a game to start from a position of its own.
  using PositionSetUp = std::function<void(EngineState&)>;
  void SetPositionSetUp(PositionSetUp setUp) { setUp_ = std::move(setUp); }

 private:
  // One pump call, then the stop test: true when the cycle must return.
  [[nodiscard]] bool PumpAndCheck();
  // pumpCalls steps of PumpAndCheck, one after another.
  [[nodiscard]] bool Pause(long pumpCalls);
  // False when a stop test ended the game.
  [[nodiscard]] bool PlayGame();

  DrawingSurface& surface_;
  RandomSource& rng_;
  EventPump& pump_;
  const StopFlag& stopFlag_;
  Pacing pacing_;
  MatchStatistics statistics_;
  EngineState engine_;
  CandidateList candidates_;
  LayoutOrigin origin_;
  PositionSetUp setUp_;
};
