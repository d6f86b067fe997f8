#include "display/pump_pacing.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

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
  EXPECT_EQ(Dispatches(due + kCallsPerPeriod, {due, due + 1}),
            (std::vector<long>{1, due + 2, due + kCallsPerPeriod}))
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

}  // namespace
