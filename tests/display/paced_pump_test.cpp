#include "display/paced_pump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// A window system with a clock of its own: time passes only where the test
// says, so every wait can be checked to the nanosecond on any machine. A wait
// for events lasts as long as asked, unless an event is due to come first.
class FakeClockPump final : public PacedPump {
 public:
  FakeClockPump(const StopFlag& stopFlag, int& repaints) : PacedPump(stopFlag, [&repaints] { ++repaints; }, {}) {}

  Clock::time_point now{milliseconds(1'000'000)};
  int dispatched = 0;
  std::vector<nanoseconds> waits;
  // Time after which an event wakes the next wait early, and what serving it does.
  std::optional<nanoseconds> eventAfter;
  std::function<void()> onEvent;

  // How long since the given time the fake clock has run.
  nanoseconds Since(Clock::time_point then) const { return now - then; }
  void Advance(nanoseconds by) { now += by; }

 private:
  void DispatchPending() override { ++dispatched; }
  void WaitForEvents(nanoseconds most) override {
    waits.push_back(most);
    if (eventAfter && *eventAfter < most) {
      now += *std::exchange(eventAfter, std::nullopt);
      if (onEvent) onEvent();
      return;
    }
    now += most;
  }
  Clock::time_point Now() const override { return now; }
};

class PacedPumpTest : public testing::Test {
 protected:
  void Calls(long n) {
    for (long i = 0; i < n; ++i) pump.PumpEvents();
  }

  StopFlag stopFlag;
  int repaints = 0;
  FakeClockPump pump{stopFlag, repaints};
};

// The periods run from the first call, which dispatches at once and waits for
// nothing; each dispatching call after it waits until its period ends.
TEST_F(PacedPumpTest, EachPeriodOfCallsDispatchesOnceAndEndsOnTime) {
  const auto start = pump.now;
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 1);
  EXPECT_TRUE(pump.waits.empty());

  for (int period = 1; period <= 3; ++period) {
    Calls(kCallsPerPeriod - 1);
    EXPECT_EQ(pump.dispatched, period) << "a call dispatched before its period was used up";
    pump.PumpEvents();
    EXPECT_EQ(pump.dispatched, period + 1);
    EXPECT_EQ(pump.Since(start), period * kPumpPeriod);
  }
  EXPECT_EQ(repaints, 4);
  EXPECT_EQ(pump.DispatchCount(), 4);
}

// The saver wakes once per move, not once per period: the dispatching calls of
// a run after its first, and the idle calls after the last of them, stand only
// for their time.
TEST_F(PacedPumpTest, ARunOfCallsDispatchesOnceAndWaitsThroughAllItsCalls) {
  const auto start = pump.now;
  pump.PumpEvents();

  EXPECT_FALSE(pump.PumpEventsRepeatedly(3 * kCallsPerPeriod + kCallsPerPeriod / 2, stopFlag));
  EXPECT_EQ(pump.dispatched, 2);
  EXPECT_EQ(repaints, 2);
  EXPECT_EQ(pump.waits.size(), 1u);
  EXPECT_EQ(pump.DispatchCount(), 4) << "three periods, one call each";
  EXPECT_EQ(pump.Since(start), 3 * kPumpPeriod + kPumpPeriod / 2) << "the run's calls were not all waited for";

  // The period that the run's last calls began still ends where it would have:
  // the call that ends it dispatches, and only what is left of it is waited.
  Calls(kCallsPerPeriod / 2 - 1);
  EXPECT_EQ(pump.dispatched, 2);
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 3);
  EXPECT_EQ(pump.waits.back(), kPumpPeriod / 2);
  EXPECT_EQ(pump.Since(start), 4 * kPumpPeriod);
}

TEST_F(PacedPumpTest, ARunTooShortToReachADispatchingCallDoesNothing) {
  pump.PumpEvents();
  EXPECT_FALSE(pump.PumpEventsRepeatedly(kCallsPerPeriod - 1, stopFlag));
  EXPECT_EQ(pump.dispatched, 1);
  EXPECT_TRUE(pump.waits.empty());
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 2);
}

// When drawing or the engine overran the period, the late call's period ends
// then, and the periods after it are whole: no burst of short ones makes up the
// lost time.
TEST_F(PacedPumpTest, ALatePeriodIsNotMadeUp) {
  pump.PumpEvents();
  Calls(kCallsPerPeriod - 1);
  pump.Advance(3 * kPumpPeriod + kPumpPeriod / 2);
  const auto late = pump.now;
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 2);
  EXPECT_TRUE(pump.waits.empty()) << "the late call waited";

  for (int period = 1; period <= 3; ++period) {
    Calls(kCallsPerPeriod);
    EXPECT_EQ(pump.Since(late), period * kPumpPeriod) << "period " << period << " after the late one";
  }
  EXPECT_EQ(pump.waits, std::vector<nanoseconds>(3, kPumpPeriod));
}

// A wait shorter than the system's timers can keep is left out, and the next
// period still ends where it would have, so the pace does not drift.
TEST_F(PacedPumpTest, AWaitTooShortToKeepIsSkippedWithoutDrift) {
  const auto start = pump.now;
  pump.PumpEvents();
  Calls(kCallsPerPeriod - 1);
  pump.Advance(kPumpPeriod - std::chrono::microseconds(500));
  pump.PumpEvents();
  EXPECT_EQ(pump.dispatched, 2);
  EXPECT_TRUE(pump.waits.empty());
  Calls(kCallsPerPeriod);
  EXPECT_EQ(pump.Since(start), 2 * kPumpPeriod);
}

// An event wakes the wait early: it is served, and the wait goes on to the end
// of the period, so input does not speed up the play.
TEST_F(PacedPumpTest, AnEventDuringAWaitIsServedAndTheWaitGoesOn) {
  const auto start = pump.now;
  pump.PumpEvents();
  bool served = false;
  pump.eventAfter = milliseconds(30);
  pump.onEvent = [&served] { served = true; };
  Calls(kCallsPerPeriod);
  EXPECT_TRUE(served);
  EXPECT_EQ(pump.waits, (std::vector<nanoseconds>{kPumpPeriod, kPumpPeriod - milliseconds(30)}));
  EXPECT_EQ(pump.Since(start), kPumpPeriod);
}

// A stop request served during a wait ends it there, single calls and runs alike,
// and the run reports the stop.
TEST_F(PacedPumpTest, AStopDuringAWaitEndsIt) {
  for (const bool inARun : {false, true}) {
    SCOPED_TRACE(inARun ? "a run of calls" : "single calls");
    StopFlag flag;
    int hooks = 0;
    FakeClockPump paced(flag, hooks);
    const auto start = paced.now;
    paced.PumpEvents();
    paced.eventAfter = milliseconds(30);
    paced.onEvent = [&flag] { flag.Raise(); };
    if (inARun) {
      EXPECT_TRUE(paced.PumpEventsRepeatedly(20 * kCallsPerPeriod, flag));
    } else {
      for (long i = 0; i < kCallsPerPeriod; ++i) paced.PumpEvents();
    }
    EXPECT_EQ(paced.waits.size(), 1u) << "the wait went on after the stop";
    EXPECT_EQ(paced.Since(start), milliseconds(30));
    EXPECT_EQ(paced.dispatched, 2);
  }
}

}  // namespace
