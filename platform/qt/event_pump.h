#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

#include <QTimer>

#include "display/match_cycle.h"
#include "display/pump_pacing.h"

// The real pump of a Qt front end: PumpPacing decides which call dispatches; that
// call processes everything pending and then waits out the rest of its period on
// a monotonic clock. The wait serves input as it arrives and ends early once a
// stop is requested, so the period can be long: waking up a thousand times a
// second cost several percent of a core on its own, while a stop is still seen
// at once.
class PacedEventPump final : public EventPump {
 public:
  // beforeDispatch runs on every dispatching call, just before the events are
  // processed: the saver window uses it to post the repaint of what was drawn.
  // drawingCount tells the pacing when the picture is at rest (see PumpPacing).
  explicit PacedEventPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch = {},
                          std::function<std::uint64_t()> drawingCount = {});

  void PumpEvents() override;

  // How many calls have dispatched events so far: one per period.
  long DispatchCount() const { return dispatchCount_; }

 private:
  void DispatchAndWait() noexcept;
  void WaitForPeriodEnd();

  const StopFlag& stopFlag_;
  std::function<void()> beforeDispatch_;
  QTimer wakeUp_;  // ends the wait at the period's end when no event comes first
  PumpPacing pacing_;
  long dispatchCount_ = 0;
  timespec periodEnd_{};
};
