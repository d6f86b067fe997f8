#pragma once

#include <cstdint>

// What the match cycle needs from a front end to pace itself and to stop: the
// pump it calls and the flag it tests after every call. Kept apart from the
// cycle, because the front ends' pumps are built on these alone.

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
  void Clear() { value_ = 0; }
  bool Raised() const { return value_ == kStopRequested; }

 private:
  std::int16_t value_ = 0;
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
