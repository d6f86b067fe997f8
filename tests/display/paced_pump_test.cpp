#include "display/paced_pump.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using std::chrono::steady_clock;

// A window system with no events: waiting is sleeping.
class QuietPump final : public PacedPump {
 public:
  QuietPump(const StopFlag& stopFlag, int& repaints) : PacedPump(stopFlag, [&repaints] { ++repaints; }, {}) {}

  int dispatched = 0;
  int waits = 0;
  std::function<void()> duringWait;

 private:
  void DispatchPending() override { ++dispatched; }
  void WaitForEvents(std::chrono::nanoseconds most) override {
    ++waits;
    // An event came: it is served and the wait returns.
    if (duringWait) return duringWait();
    // At least `most`, as a real wait for events would be: a sleep may wake
    // early where the system's timer is coarse.
    const auto until = steady_clock::now() + most;
    for (auto now = steady_clock::now(); now < until; now = steady_clock::now()) std::this_thread::sleep_for(until - now);
  }
};

// The saver wakes once per move, not once per period: the dispatching calls of
// a run after its first, and the idle calls after the last of them, stand only
// for their time.
TEST(PacedPump, ARunOfCallsDispatchesOnceAndWaitsThroughAllItsCalls) {
  const StopFlag stopFlag;
  int repaints = 0;
  QuietPump pump(stopFlag, repaints);
  // The periods count from the first call, which dispatches at once.
  const auto start = steady_clock::now();
  pump.PumpEvents();
  ASSERT_EQ(pump.dispatched, 1);

  EXPECT_FALSE(pump.PumpEventsRepeatedly(3 * kCallsPerPeriod + kCallsPerPeriod / 2, stopFlag));
  const auto took = steady_clock::now() - start;

  EXPECT_EQ(pump.dispatched, 2);
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(pump.waits, 1);
  EXPECT_EQ(pump.DispatchCount(), 4) << "three periods, one call each";
  EXPECT_GE(took, 3 * kPumpPeriod + kPumpPeriod / 2) << "the run's calls were not all waited for";

  // The period that the run's last calls began still ends where it would have:
  // the call that ends it dispatches, and only what is left of it is waited.
  for (long i = 0; i < kCallsPerPeriod / 2 - 1; ++i) pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 2);
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 3);
  EXPECT_GE(steady_clock::now() - start, 4 * kPumpPeriod) << "the period ended early";
}

TEST(PacedPump, AStopDuringARunEndsItWithTheStopReported) {
  StopFlag stopFlag;
  int repaints = 0;
  QuietPump pump(stopFlag, repaints);
  pump.PumpEvents();
  pump.duringWait = [&stopFlag] { stopFlag.Raise(); };

  EXPECT_TRUE(pump.PumpEventsRepeatedly(20 * kCallsPerPeriod, stopFlag));
  EXPECT_EQ(pump.waits, 1) << "the wait went on after the stop";
  EXPECT_EQ(pump.dispatched, 2);
}

TEST(PacedPump, ARunTooShortToReachADispatchingCallDoesNothing) {
  const StopFlag stopFlag;
  int repaints = 0;
  QuietPump pump(stopFlag, repaints);
  pump.PumpEvents();
  EXPECT_FALSE(pump.PumpEventsRepeatedly(kCallsPerPeriod - 1, stopFlag));
  EXPECT_EQ(pump.dispatched, 1);
  EXPECT_EQ(pump.waits, 0);
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 2);
}

}  // namespace
