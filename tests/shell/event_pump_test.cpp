#include "platform/event_pump.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include <QTimer>

namespace {

TEST(PacedEventPump, DispatchesOnTheFirstCallThenOncePerPeriodOfCalls) {
  int hookCalls = 0;
  PacedEventPump pump([&] { ++hookCalls; });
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

TEST(PacedEventPump, NoExceptionLeavesThePump) {
  int hookCalls = 0;
  PacedEventPump pump([&] {
    ++hookCalls;
    throw std::runtime_error("drawing failed");
  });
  for (long i = 0; i <= kCallsPerPeriod; ++i) EXPECT_NO_THROW(pump.PumpEvents());
  EXPECT_EQ(hookCalls, 2);
  EXPECT_EQ(pump.DispatchCount(), 2);
}

}  // namespace
