#include "platform/qt/event_pump.h"

#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QEventLoop>

namespace {

timespec Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

std::chrono::nanoseconds Between(const timespec& from, const timespec& to) {
  return std::chrono::seconds(to.tv_sec - from.tv_sec) + std::chrono::nanoseconds(to.tv_nsec - from.tv_nsec);
}

timespec Plus(timespec t, std::chrono::nanoseconds d) {
  constexpr long kNanosPerSecond = 1'000'000'000;
  t.tv_nsec += static_cast<long>(d.count());
  t.tv_sec += t.tv_nsec / kNanosPerSecond;
  t.tv_nsec %= kNanosPerSecond;
  return t;
}

}  // namespace

PacedEventPump::PacedEventPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                               std::function<std::uint64_t()> drawingCount)
    : stopFlag_(stopFlag), beforeDispatch_(std::move(beforeDispatch)), pacing_(std::move(drawingCount)) {
  wakeUp_.setSingleShot(true);
  wakeUp_.setTimerType(Qt::PreciseTimer);
}

void PacedEventPump::PumpEvents() {
  if (pacing_.IsDispatchCall()) DispatchAndWait();
}

void PacedEventPump::DispatchAndWait() noexcept {
  // An exception must not unwind through the match cycle into the window's load
  // handler: the saver keeps running, and the next period tries again.
  try {
    if (beforeDispatch_) beforeDispatch_();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    WaitForPeriodEnd();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: event handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: event handling failed\n");
  }
  ++dispatchCount_;
}

void PacedEventPump::WaitForPeriodEnd() {
  // The period runs from the end of the previous one. When drawing or the engine
  // took longer than a period, the lost time is not made up with a burst of
  // short periods: the next one simply starts now.
  const timespec now = Now();
  if (Between(now, periodEnd_).count() <= 0) {
    periodEnd_ = Plus(now, kPumpPeriod);
    return;
  }
  // Events that come during the wait are served at once, and a stop request ends
  // the wait, so a key press is acted on without waiting for the period's end.
  for (;;) {
    const std::chrono::nanoseconds left = Between(Now(), periodEnd_);
    if (left.count() <= 0 || stopFlag_ == kStopRequested) break;
    wakeUp_.start(std::chrono::ceil<std::chrono::milliseconds>(left));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  wakeUp_.stop();
  periodEnd_ = Plus(periodEnd_, kPumpPeriod);
}
