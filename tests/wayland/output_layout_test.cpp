#include "platform/wayland/output_layout.h"

#include <gtest/gtest.h>

namespace {

TEST(ToPrimaryPosition, MapsEveryOutputIntoThePrimarysPixels) {
  struct Case {
    const char* what;
    OutputPlace from;
    OutputPlace primary;
    double x, y;
    PointerPoint expected;
  };
  const Case cases[] = {
      {"on the primary", {0, 0, 1}, {0, 0, 1}, 10.5, 20.0, {10.5f, 20.0f}},
      {"right of the primary", {1920, 0, 1}, {0, 0, 1}, 5.0, 7.0, {1925.0f, 7.0f}},
      {"left of and above the primary", {-1280, -200, 1}, {0, 0, 1}, 5.0, 7.0, {-1275.0f, -193.0f}},
      {"a primary away from the origin", {0, 0, 1}, {100, 50, 1}, 5.0, 7.0, {-95.0f, -43.0f}},
      // Layout positions are logical whatever the outputs' scales.
      {"a scale-2 output right of a scale-1 primary", {1920, 0, 2}, {0, 0, 1}, 5.0, 7.0, {1925.0f, 7.0f}},
      {"a scale-1 output right of a scale-2 primary", {1920, 0, 1}, {0, 0, 2}, 5.0, 7.0, {1925.0f, 7.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ToPrimaryPosition(c.from, c.primary, c.x, c.y), c.expected);
  }
}

TEST(ToPrimaryPosition, TheSameSpotIsOnePositionWhateverReportsIt) {
  // Two outputs that overlap (one mirrors part of the other) report the same
  // place in the layout at different local positions, and an output whose
  // scale changes under a resting pointer reports it again: the first-sample
  // rule must take neither for a motion.
  const OutputPlace primary{0, 0, 1};
  const OutputPlace overlapping{960, 0, 1};
  EXPECT_EQ(ToPrimaryPosition(primary, primary, 1000.0, 300.0), ToPrimaryPosition(overlapping, primary, 40.0, 300.0));
  const OutputPlace rescaled{0, 0, 2};
  EXPECT_EQ(ToPrimaryPosition(primary, primary, 100.0, 100.0), ToPrimaryPosition(rescaled, rescaled, 100.0, 100.0));
}

}  // namespace
