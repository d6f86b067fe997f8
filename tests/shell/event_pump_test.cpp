#include "platform/qt/event_pump.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <QTimer>

namespace {

TEST(PacedEventPump, DispatchesOnTheFirstCallThenOncePerPeriodOfCalls) {
  int hookCalls = 0;
  const StopFlag stopFlag;
  PacedEventPump pump(stopFlag, [&] { ++hookCalls; });
  int delivered = 0;

  pump.PumpEvents();
  EXPECT_EQ(pump.DispatchCount(), 1);

  QTimer::singleShot(0, [&] { ++delivered; });
  for (long i = 0; i < kCallsPerPeriod - 1; ++i) pump.PumpEvents();
  EXPECT_EQ(delivered, 0) << "a call dispatched before its period was used up";
  pump.PumpEvents();
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(pump.DispatchCount(), 2);
  EXPECT_EQ(hookCalls, 2);

  for (long i = 0; i < 3 * kCallsPerPeriod; ++i) pump.PumpEvents();
  EXPECT_EQ(pump.DispatchCount(), 5);
}

// The second dispatching call waits out its period; input that comes meanwhile
// is served inside that call, and a stop request ends the wait before anything
// that comes after it.
TEST(PacedEventPump, ServesEventsDuringTheWaitAndAStopEndsIt) {
  StopFlag stopFlag;
  PacedEventPump pump(stopFlag);
  pump.PumpEvents();  // the first period starts here

  // The event after the stop is posted by the stop itself, not timed to come
  // later: on a busy machine timers due apart in time may all fire in one go.
  // Once posted it is pending, so a wait that went on would serve it at once.
  // Its context takes it away, unserved, when the test ends.
  const QObject context;
  bool served = false;
  bool servedAfterStop = false;
  QTimer::singleShot(5, &context, [&] { served = true; });
  QTimer::singleShot(10, &context, [&] {
    stopFlag.Raise();
    QTimer::singleShot(0, &context, [&] { servedAfterStop = true; });
  });
  for (long i = 0; i < kCallsPerPeriod; ++i) pump.PumpEvents();
  EXPECT_EQ(pump.DispatchCount(), 2);
  EXPECT_TRUE(served);
  EXPECT_TRUE(stopFlag.Raised());
  EXPECT_FALSE(servedAfterStop) << "the wait went on after the stop request";
}

TEST(PacedEventPump, NoExceptionLeavesThePump) {
  int hookCalls = 0;
  const StopFlag stopFlag;
  PacedEventPump pump(stopFlag, [&] {
    ++hookCalls;
    throw std::runtime_error("drawing failed");
  });
  for (long i = 0; i <= kCallsPerPeriod; ++i) EXPECT_NO_THROW(pump.PumpEvents());
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(pump.DispatchCount(), 2);
}

}  // namespace
