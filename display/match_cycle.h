#pragma once

#include <array>
#include <cstdint>

#include "display/drawing_surface.h"
#include "engine/engine_state.h"
#include "engine/random_source.h"

// 0 = run, -1 = stop. Only the saver window's input handlers raise it; the cycle
// reads it after every pump call. Nothing lowers it again.
using StopFlag = std::int16_t;
inline constexpr StopFlag kStopRun = 0;
inline constexpr StopFlag kStopRequested = -1;

// The platform's event pump: runs the handlers of every pending event and returns;
// never waits for one. What one call costs in time is the platform's business.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void PumpEvents() = 0;
};

// Pacing is counted in pump calls, never timed.
struct Pacing {
  long movePauseCount = 99'999;
  long gamePauseCount = 999'999;
};

inline constexpr int kHistogramCap = 441;

// Wider than the 16 bits of old so that a saver left running for months counts on
// instead of wrapping to negative numbers.
struct MatchStatistics {
  std::int64_t gameCounter = 0;
  std::array<std::int64_t, 4> winTally{};          // [1] sente, [2] gote
  std::array<std::int64_t, 444> lengthHistogram{};  // [L], lengths over 441 at 441
};

class MatchCycle {
 public:
  MatchCycle(DrawingSurface& surface, RandomSource& rng, EventPump& pump, const StopFlag& stopFlag,
             Pacing pacing = {});

  // Zeroes the statistics and sets up a fresh engine state. The random source is
  // seeded by whoever made it, once.
  void PrepareMatch();

  // Plays games until a stop test finds the flag raised; returns only then.
  void RunMatchCycle();

  const MatchStatistics& Statistics() const { return statistics_; }
  MatchStatistics& Statistics() { return statistics_; }  // tests start near the limits
  const EngineState& Engine() const { return engine_; }

 private:
  DrawingSurface& surface_;
  RandomSource& rng_;
  EventPump& pump_;
  const StopFlag& stopFlag_;
  Pacing pacing_;
  MatchStatistics statistics_;
  EngineState engine_;
};
