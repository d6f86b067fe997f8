#pragma once

#include <chrono>
#include <functional>
#include <ctime>

#include "display/match_cycle.h"

// The match cycle paces itself by counting pump calls: about 100,000 of them per
// move. Letting every call dispatch the window's events would burn a whole core
// and make the pace depend on the machine, so each call stands for a fixed slice
// of time instead: most calls only add their slice, and once a millisecond of
// slices has gathered, one call dispatches everything pending and sleeps out the
// rest of that millisecond. A stop request is thus seen within about a
// millisecond, a move shows for about 0.2 s and the pause after a game lasts
// about 2 s on any machine.
inline constexpr std::chrono::nanoseconds kPumpCallSlice = std::chrono::microseconds(2);
inline constexpr std::chrono::nanoseconds kPumpPeriod = std::chrono::milliseconds(1);
inline constexpr long kCallsPerPeriod = kPumpPeriod / kPumpCallSlice;
static_assert(kCallsPerPeriod == 500);

class PacedEventPump final : public EventPump {
 public:
  // beforeDispatch runs on every dispatching call, just before the events are
  // processed: the saver window uses it to post the repaint of what was drawn.
  explicit PacedEventPump(std::function<void()> beforeDispatch = {});

  void PumpEvents() override;

  // How many calls have dispatched events so far: one per period.
  long DispatchCount() const { return dispatchCount_; }

 private:
  void DispatchAndSleep() noexcept;

  std::function<void()> beforeDispatch_;
  long callsLeft_ = 1;  // the first call dispatches, so a fresh window is served at once
  long dispatchCount_ = 0;
  timespec periodEnd_{};
};
