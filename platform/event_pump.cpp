#include "platform/event_pump.h"

#include <cerrno>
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

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

timespec Plus(timespec t, std::chrono::nanoseconds d) {
  constexpr long kNanosPerSecond = 1'000'000'000;
  t.tv_nsec += static_cast<long>(d.count());
  t.tv_sec += t.tv_nsec / kNanosPerSecond;
  t.tv_nsec %= kNanosPerSecond;
  return t;
}

}  // namespace

PacedEventPump::PacedEventPump(std::function<void()> beforeDispatch)
    : beforeDispatch_(std::move(beforeDispatch)) {}

void PacedEventPump::PumpEvents() {
  if (--callsLeft_ > 0) return;
  callsLeft_ = kCallsPerPeriod;
  DispatchAndSleep();
}

void PacedEventPump::DispatchAndSleep() noexcept {
  // An exception must not unwind through the match cycle into the window's load
  // handler: the saver keeps running, and the next period tries again.
  try {
    if (beforeDispatch_) beforeDispatch_();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoraq: event handling failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoraq: event handling failed\n");
  }
  ++dispatchCount_;

  // The period runs from the end of the previous one. When drawing or the engine
  // took longer than a period, the lost time is not made up with a burst of
  // short periods: the next one simply starts now.
  const timespec now = Now();
  if (Before(now, periodEnd_)) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &periodEnd_, nullptr) == EINTR) {
    }
    periodEnd_ = Plus(periodEnd_, kPumpPeriod);
  } else {
    periodEnd_ = Plus(now, kPumpPeriod);
  }
}
