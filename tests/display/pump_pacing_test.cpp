#include "display/pump_pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Runs `calls` pump calls, drawing before each call whose number is in drawBefore,
// and returns the numbers of the calls that dispatched.
std::vector<long> Dispatches(long calls, const std::vector<long>& drawBefore, bool watchDrawing = true) {
  std::uint64_t drawn = 0;
  PumpPacing pacing(watchDrawing ? std::function<std::uint64_t()>([&drawn] { return drawn; }) : nullptr);
  std::vector<long> dispatched;
  std::size_t next = 0;
  for (long call = 1; call <= calls; ++call) {
    while (next < drawBefore.size() && drawBefore[next] == call) {
      ++drawn;
      ++next;
    }
    if (pacing.IsDispatchCall()) dispatched.push_back(call);
  }
  return dispatched;
}

TEST(PumpPacing, FirstCallThenOncePerPeriodWhenNothingIsDrawn) {
  EXPECT_EQ(Dispatches(3 * kCallsPerPeriod + 1, {}, false),
            (std::vector<long>{1, 1 + kCallsPerPeriod, 1 + 2 * kCallsPerPeriod, 1 + 3 * kCallsPerPeriod}));
  EXPECT_EQ(Dispatches(2 * kCallsPerPeriod + 1, {}),
            (std::vector<long>{1, 1 + kCallsPerPeriod, 1 + 2 * kCallsPerPeriod}));
}

// As at the start of a game: the due call comes right after the frame was drawn,
// the next one right after the position; the picture rests only after that.
TEST(PumpPacing, ADueCallRightAfterDrawingWaitsForThePictureToRest) {
  const long due = 1 + kCallsPerPeriod;
  EXPECT_EQ(Dispatches(due + kCallsPerPeriod, {due, due + 1}), (std::vector<long>{1, due + 2, due + kCallsPerPeriod}))
      << "the put-off calls must count toward the next period, or the pace drifts";
  // The very first call of a run is no exception.
  EXPECT_EQ(Dispatches(5, {1}), (std::vector<long>{2}));
}

TEST(PumpPacing, APictureThatNeverRestsStillGetsItsEventsServed) {
  std::vector<long> always;
  for (long call = 1; call <= 2 * kCallsPerPeriod; ++call) always.push_back(call);
  const std::vector<long> dispatched = Dispatches(2 * kCallsPerPeriod, always);
  ASSERT_GE(dispatched.size(), 2u);
  EXPECT_LE(dispatched[0], 10);
  EXPECT_EQ(dispatched[1], dispatched[0] + kCallsPerPeriod);
}

// A pause takes its idle calls in one go; the calls that dispatch must be the
// very ones that one call at a time would have found, deferrals included.
TEST(PumpPacing, SkippingIdleCallsKeepsEveryDispatchInItsPlace) {
  struct Case {
    const char* what;
    std::vector<long> drawBefore;  // as in Dispatches: numbers of the calls drawn before
    long runStart;                 // the call at which a run of calls with nothing drawn starts
    long runLength;
  };
  constexpr long P = kCallsPerPeriod;
  const Case cases[] = {
      {"a move's pause after the first call", {}, 2, 99'999},
      {"a game's pause", {}, 2, 999'999},
      {"a pause right after drawing", {P + 1}, P + 1, 99'999},
      {"drawing at every call for longer than the deferrals last",
       [] {
         std::vector<long> v;
         for (long call = P - 20; call <= P + 20; ++call) v.push_back(call);
         return v;
       }(),
       P + 21, 3 * P},
      {"a run of one call", {}, P + 1, 1},
      {"a run of no calls", {}, P + 1, 0},
  };
  for (const Case& c : cases) {
    const long calls = c.runStart + c.runLength + P;
    const std::vector<long> oneByOne = Dispatches(calls, c.drawBefore);

    std::uint64_t drawn = 0;
    PumpPacing pacing([&drawn] { return drawn; });
    std::vector<long> skipping;
    std::size_t next = 0;
    long call = 1;
    const auto makeOneCall = [&] {
      while (next < c.drawBefore.size() && c.drawBefore[next] == call) {
        ++drawn;
        ++next;
      }
      if (pacing.IsDispatchCall()) skipping.push_back(call);
      ++call;
    };
    while (call < c.runStart) makeOneCall();
    for (long left = c.runLength; left > 0;) {
      const long idle = pacing.SkipIdleCalls(left);
      call += idle;
      left -= idle;
      if (left == 0) break;
      makeOneCall();
      --left;
    }
    while (call <= calls) makeOneCall();
    EXPECT_EQ(skipping, oneByOne) << c.what;
  }
}

}  // namespace
