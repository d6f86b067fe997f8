#pragma once

#include <chrono>
#include <ctime>
#include <functional>

#include <QTimer>

#include "display/match_cycle.h"

// The match cycle paces itself by counting pump calls: about 100,000 of them per
// move. Letting every call dispatch the window's events would burn a whole core
// and make the pace depend on the machine, so each call stands for a fixed slice
// of time instead: most calls only add their slice, and once a period of slices
// has gathered, one call dispatches everything pending and then waits out the
// rest of the period on a monotonic clock. A move thus shows for about 0.2 s and
// the pause after a game lasts about 2 s on any machine.
//
// The wait serves input as it arrives and ends early once a stop is requested,
// so the period can be long: waking up a thousand times a second cost several
// percent of a core on its own, while a stop is still seen at once.
inline constexpr std::chrono::nanoseconds kPumpCallSlice = std::chrono::microseconds(2);
inline constexpr std::chrono::nanoseconds kPumpPeriod = std::chrono::milliseconds(100);
inline constexpr long kCallsPerPeriod = kPumpPeriod / kPumpCallSlice;
static_assert(kCallsPerPeriod == 50'000);

class PacedEventPump final : public EventPump {
 public:
  // beforeDispatch runs on every dispatching call, just before the events are
  // processed: the saver window uses it to post the repaint of what was drawn.
  explicit PacedEventPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch = {});

  void PumpEvents() override;

  // How many calls have dispatched events so far: one per period.
  long DispatchCount() const { return dispatchCount_; }

 private:
  void DispatchAndWait() noexcept;
  void WaitForPeriodEnd();

  const StopFlag& stopFlag_;
  std::function<void()> beforeDispatch_;
  QTimer wakeUp_;  // ends the wait at the period's end when no event comes first
  long callsLeft_ = 1;  // the first call dispatches, so a fresh window is served at once
  long dispatchCount_ = 0;
  timespec periodEnd_{};
};
