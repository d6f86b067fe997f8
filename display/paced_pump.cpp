#include "display/paced_pump.h"

#include <algorithm>
#include <cstdio>
#include <exception>

PacedPump::PacedPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                     std::function<std::uint64_t()> drawingCount)
    : stopFlag_(stopFlag), beforeDispatch_(std::move(beforeDispatch)), pacing_(std::move(drawingCount)) {}

void PacedPump::PumpEvents() {
  if (pacing_.IsDispatchCall()) DispatchAndWait(Wait{.periods = 1, .thenCalls = 0});
}

bool PacedPump::PumpEventsRepeatedly(long calls, const StopFlag& stopFlag) {
  // Nothing is drawn during a run, so a dispatching call after its first would
  // find nothing to show and only wait on: one wait through all their periods,
  // and through the time of the calls after the last of them, serves the same
  // events at the same times. The call after the run then finds its period
  // nearly over, and the saver wakes once per move instead of once per period.
  Wait wait{.periods = 0, .thenCalls = 0};
  while (calls > 0) {
    const long idle = pacing_.SkipIdleCalls(calls);
    calls -= idle;
    wait.thenCalls += idle;
    if (calls == 0) break;
    --calls;
    if (pacing_.IsDispatchCall()) {
      ++wait.periods;
      wait.thenCalls = 0;
    } else {
      ++wait.thenCalls;
    }
  }
  if (wait.periods == 0) return false;
  DispatchAndWait(wait);
  // Handlers run only in dispatching calls, so only there can the flag rise.
  return stopFlag.Raised();
}

void PacedPump::DispatchAndWait(Wait wait) noexcept {
  // An exception must not unwind through the match cycle into the window's load
  // handler: the saver keeps running, and the next period tries again.
  try {
    if (beforeDispatch_) beforeDispatch_();
    DispatchPending();
    WaitForPeriodEnd(wait);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: event handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: event handling failed\n");
  }
  dispatchCount_ += wait.periods;
}

void PacedPump::WaitForPeriodEnd(Wait wait) {
  // A dispatching call waits until its period ends; each later one it stands
  // for adds a period. The period runs from the end of the previous one. When
  // drawing or the engine took longer than a period, the lost time is not made
  // up with a burst of short periods: the late call's period simply ends now.
  const auto now = Now();
  const auto periodsEnd = std::max(now, periodEnd_) + (wait.periods - 1) * kPumpPeriod;
  const auto end = periodsEnd + wait.thenCalls * kPumpCallSlice;
  periodEnd_ = periodsEnd + kPumpPeriod;
  // A wait much shorter than the system's timers can keep would only cost a
  // wake-up; the next period's end stays where it is, so nothing drifts.
  if (end - now < kShortestWait) return;
  // Events that come during the wait are served at once, and a stop request ends
  // the wait, so a key press is acted on without waiting for the period's end.
  for (auto left = end - Now(); left.count() > 0 && !stopFlag_.Raised(); left = end - Now()) {
    WaitForEvents(left);
  }
}
