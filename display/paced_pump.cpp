#include "display/paced_pump.h"

#include <cstdio>
#include <exception>

PacedPump::PacedPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                     std::function<std::uint64_t()> drawingCount)
    : stopFlag_(stopFlag), beforeDispatch_(std::move(beforeDispatch)), pacing_(std::move(drawingCount)) {}

void PacedPump::PumpEvents() {
  if (pacing_.IsDispatchCall()) DispatchAndWait();
}

void PacedPump::DispatchAndWait() noexcept {
  // An exception must not unwind through the match cycle into the window's load
  // handler: the saver keeps running, and the next period tries again.
  try {
    if (beforeDispatch_) beforeDispatch_();
    DispatchPending();
    WaitForPeriodEnd();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: event handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: event handling failed\n");
  }
  ++dispatchCount_;
}

void PacedPump::WaitForPeriodEnd() {
  using Clock = std::chrono::steady_clock;
  // The period runs from the end of the previous one. When drawing or the engine
  // took longer than a period, the lost time is not made up with a burst of
  // short periods: the next one simply starts now.
  if (Clock::now() >= periodEnd_) {
    periodEnd_ = Clock::now() + kPumpPeriod;
    return;
  }
  // Events that come during the wait are served at once, and a stop request ends
  // the wait, so a key press is acted on without waiting for the period's end.
  for (auto left = periodEnd_ - Clock::now(); left.count() > 0 && !stopFlag_.Raised();
       left = periodEnd_ - Clock::now()) {
    WaitForEvents(left);
  }
  periodEnd_ += kPumpPeriod;
}
