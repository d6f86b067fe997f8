#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "display/event_pump.h"
#include "display/pump_pacing.h"

// The match cycle's pump, the same on every front end: PumpPacing picks the call
// that dispatches; that call runs the handlers of everything pending and then
// waits out the rest of its period, serving events as they arrive and leaving
// at once when a stop is requested. All other calls return at once, so between
// periods the saver sleeps in the system instead of polling. The wait may be
// long because a stop ends it: waking a thousand times a second cost several
// percent of a core on its own.
//
// A front end supplies the two things only its window system can do.
class PacedPump : public EventPump {
 public:
  using Clock = std::chrono::steady_clock;

  // beforeDispatch runs first on every dispatching call: the saver window posts
  // the repaint of what was drawn there. drawingCount tells the pacing when the
  // picture is at rest (see PumpPacing).
  PacedPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch,
            std::function<std::uint64_t()> drawingCount);

  void PumpEvents() final;
  bool PumpEventsRepeatedly(long calls, const StopFlag& stopFlag) final;

  // How many calls have dispatched events so far: one per period, the calls
  // that a run of calls gathered into one wait included.
  long DispatchCount() const { return dispatchCount_; }

 protected:
  // Runs the handlers of every pending event and returns.
  virtual void DispatchPending() = 0;
  // Sleeps until an event comes or `most` has passed, then runs the handlers of
  // whatever came.
  virtual void WaitForEvents(std::chrono::nanoseconds most) = 0;
  // The time the periods are measured in. Tests stand a clock of their own in
  // for it, so that the pace is checked by arithmetic, not by sleeping.
  virtual Clock::time_point Now() const { return Clock::now(); }

 private:
  // What one dispatching call waits for: its own period and those of the
  // dispatching calls after it that it stands for, then the time of the idle
  // calls that follow the last of them.
  struct Wait {
    long periods;
    long thenCalls;
  };
  static constexpr std::chrono::milliseconds kShortestWait{1};

  void DispatchAndWait(Wait wait) noexcept;
  void WaitForPeriodEnd(Wait wait);

  const StopFlag& stopFlag_;
  std::function<void()> beforeDispatch_;
  PumpPacing pacing_;
  long dispatchCount_ = 0;
  Clock::time_point periodEnd_{};
};
