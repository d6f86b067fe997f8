#include "platform/x11/saver_parts.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// The surface never reaches past the window it is shown in, at any density.
TEST(SurfaceForWindow, FitsInsideTheWindowAtItsScale) {
  struct Case {
    int width, height;
    double scale;
    SurfaceSize expected;
  };
  constexpr Case kCases[] = {
      {1920, 1080, 1.0, {1920, 1080, 1.0}},
      {3840, 2160, 2.0, {1920, 1080, 2.0}},
      {1921, 1081, 2.0, {960, 540, 2.0}},
      {1920, 1080, 1.5, {1280, 720, 1.5}},
      {1366, 768, 1.25, {1092, 614, 1.25}},
      {1920, 1080, 0.0, {1920, 1080, 1.0}},  // a scale that makes no sense is 1
      {0, 0, 1.0, {1, 1, 1.0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
    const SurfaceSize size = SurfaceForWindow(c.width, c.height, c.scale);
    EXPECT_EQ(size, c.expected);
    EXPECT_LE(std::ceil(size.widthPx * size.scale), std::max(c.width, 1));
    EXPECT_LE(std::ceil(size.heightPx * size.scale), std::max(c.height, 1));
  }
}

}  // namespace
