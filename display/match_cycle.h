#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "display/drawing_surface.h"
#include "display/game_choices.h"
#include "display/statistics.h"
#include "engine/candidates.h"
#include "engine/engine_state.h"
#include "engine/random_source.h"

inline constexpr std::int16_t kStopRun = 0;
inline constexpr std::int16_t kStopRequested = -1;

// 0 = run, -1 = stop. The saver window owns it; only its input handlers raise
// it, and the cycle and the pump read it after every pump call. It is set to run
// once, as the saver starts, and nothing lowers it again after a stop. An object
// of its own, neither copied nor made from a number, so that nothing can hand
// the cycle a temporary that no handler will ever raise.
class StopFlag {
 public:
  StopFlag() = default;
  StopFlag(const StopFlag&) = delete;
  StopFlag& operator=(const StopFlag&) = delete;

  void Raise() { value_ = kStopRequested; }
  void Clear() { value_ = kStopRun; }
  bool Raised() const { return value_ == kStopRequested; }
  std::int16_t Value() const { return value_; }

 private:
  std::int16_t value_ = kStopRun;
};

// The platform's event pump: runs the handlers of every pending event and returns.
// A call may wait before it returns: on the calls that dispatch, the front ends'
// paced pump sleeps out the rest of its period in the system instead of polling,
// and leaves that wait at once when a stop is requested. How long a call takes is
// the platform's business; the cycle only counts calls and tests the flag after each.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void PumpEvents() = 0;

  // `calls` pump calls in a row with nothing drawn between them, each followed
  // by the stop test, as a pause makes them; true when a test found the flag
  // raised, and then no call is made after that one. A pump that knows which of
  // its calls do nothing may take those without making them one by one.
  virtual bool PumpEventsRepeatedly(long calls, const StopFlag& stopFlag) {
    for (long i = 0; i < calls; ++i) {
      PumpEvents();
      if (stopFlag.Raised()) return true;
    }
    return false;
  }
};

// Pacing is counted in pump calls, never timed. With the one call at the start of
// every move, a shown move costs movePauseCount + 1 calls.
struct Pacing {
  long movePauseCount = 99'999;
  long gamePauseCount = 999'999;
};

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
