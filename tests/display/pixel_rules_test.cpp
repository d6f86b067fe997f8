#include "display/pixel_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PixelRules, CoordinatesRoundDownAndStayInRange) {
  struct Case {
    float value;
    int pixel;
  };
  const Case kCases[] = {{10.99f, 10},      {-0.25f, -1},          {0.0f, 0},
                         {4.0e9f, 1 << 24}, {-4.0e9f, -(1 << 24)}, {std::numeric_limits<float>::infinity(), 1 << 24},
                         {std::nanf(""), 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ToPixel(c.value), c.pixel);
  }
}

TEST(PixelRules, BoxesIncludeTheirFarEdgesInAnyCornerOrder) {
  EXPECT_EQ(BoxPixels(20.5f, 30.9f, 10.0f, 10.0f), (PixelRect{10, 10, 21, 31}));
  EXPECT_EQ(BoxPixels(5.0f, 6.0f, 5.0f, 6.0f), (PixelRect{5, 6, 6, 7}));
}

TEST(PixelRules, LinesStopShortOfTheirSecondEnd) {
  struct Case {
    float x1, y1, x2, y2;
    LinePixels::Shape shape;
    PixelRect box;
  };
  const Case kCases[] = {
      {50, 60, 50, 50, LinePixels::Shape::Box, {50, 51, 51, 61}},  // upward
      {50, 50, 50, 60, LinePixels::Shape::Box, {50, 50, 51, 60}},  // downward
      {10, 5, 14, 5, LinePixels::Shape::Box, {10, 5, 14, 6}},      // a bar of one game: 4 pixels
      {14, 5, 10, 5, LinePixels::Shape::Box, {11, 5, 15, 6}},      // leftward
      {70, 70, 70.9f, 70.2f, LinePixels::Shape::Nothing, {}},      // no length once rounded
      {0, 0, 3, 4, LinePixels::Shape::Slanted, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    const LinePixels line = LineToPixels(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(line.shape, c.shape);
    if (c.shape == LinePixels::Shape::Box) {
      EXPECT_EQ(line.box, c.box);
    }
  }
}

TEST(PixelRules, TextSizesAndRatios) {
  EXPECT_EQ(FontPixelSize(17.0f), 23);
  EXPECT_EQ(FontPixelSize(12.0f), 16);
  EXPECT_EQ(FontPixelSize(0.1f), 1);
  // Noto Sans CJK: ascender 880 of 1000 units.
  EXPECT_EQ(EmAscentPixels(23, 880, 1000), 20);
  EXPECT_EQ(EmAscentPixels(23, 880, 0), 23);
  EXPECT_EQ(SanePixelRatio(2.0), 2.0);
  EXPECT_EQ(SanePixelRatio(0.0), 1.0);
  EXPECT_EQ(SanePixelRatio(-1.0), 1.0);
  EXPECT_EQ(SanePixelRatio(100.0), 1.0);
}

}  // namespace
