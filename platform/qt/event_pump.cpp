#include "platform/qt/event_pump.h"

#include <QCoreApplication>
#include <QEventLoop>

PacedEventPump::PacedEventPump(const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                               std::function<std::uint64_t()> drawingCount)
    : PacedPump(stopFlag, std::move(beforeDispatch), std::move(drawingCount)) {
  wakeUp_.setSingleShot(true);
  wakeUp_.setTimerType(Qt::PreciseTimer);
}

void PacedEventPump::DispatchPending() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void PacedEventPump::WaitForEvents(std::chrono::nanoseconds most) {
  // Rounded up: a wait rounded down to nothing would spin until the period ends.
  wakeUp_.start(std::chrono::ceil<std::chrono::milliseconds>(most));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  wakeUp_.stop();
}
