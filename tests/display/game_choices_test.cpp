#include "display/game_choices.h"

#include <gtest/gtest.h>

#include "cycling_random.h"
#include "recording_surface.h"

namespace {

TEST(ChooseGameColour, PaleYellowFromOneDraw) {
  struct Case {
    float draw;
    int blue;
  };
  // 0.99999994 is the largest float below 1: the product must not reach 155.
  constexpr Case kCases[] = {{0.0f, 100}, {0.5f, 177}, {0.99999994f, 254}, {0.0064516f, 100}, {0.0064517f, 101}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "draw " << c.draw);
    RecordingSurface surface;
    CyclingRandom rng({c.draw});
    const Colour expected{255, 255, static_cast<std::uint8_t>(c.blue)};
    EXPECT_EQ(ChooseGameColour(surface, rng), expected);
    EXPECT_EQ(surface.drawingColour, expected);
    EXPECT_EQ(rng.draws, 1);
  }
}

TEST(ChooseLayoutOrigin, KeepsA700By550RegionOnTheScreen) {
  struct Case {
    float width, height, drawX, drawY;
    LayoutOrigin origin;
  };
  const Case kCases[] = {
      {1920, 1080, 0.5f, 0.5f, {610.0f, 265.0f}},
      {1920, 1080, 0.0f, 0.0f, {0.0f, 0.0f}},
      {700, 550, 0.99999994f, 0.99999994f, {0.0f, 0.0f}},
      // Smaller than the layout: the origin goes left or up and the rest is clipped.
      {600, 500, 0.5f, 0.5f, {-50.0f, -25.0f}},
      {1920, 1080, 0.3f, 0.7f, {static_cast<float>(0.3f * 1220.0), static_cast<float>(0.7f * 530.0)}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " draws " << c.drawX << ", " << c.drawY);
    RecordingSurface surface({}, c.width, c.height);
    CyclingRandom rng({c.drawX, c.drawY});
    EXPECT_EQ(ChooseLayoutOrigin(surface, rng), c.origin);
    EXPECT_EQ(rng.draws, 2);
  }
}

}  // namespace

namespace {

TEST(FitSurfaceToWindow, SmallWindowsScaleTheWholeRegionDownKeepingTheirShape) {
  struct Case {
    int windowWidth, windowHeight;
    SurfaceSize fit;
  };
  constexpr Case kCases[] = {
      {1920, 1080, {1920, 1080, 1.0}},
      {700, 550, {700, 550, 1.0}},
      // A settings preview: height sets the scale, the surface is wider than the region.
      {300, 200, {825, 550, 200.0 / 550.0}},
      {350, 550, {700, 1100, 0.5}},
      // One side large enough, the other not: still scaled, never cut.
      {1920, 275, {3840, 550, 0.5}},
      {699, 550, {700, 550, 699.0 / 700.0}},
      // Slivers and nothing at all stay bounded.
      {1, 1000, {700, 4400, 1.0 / 700.0}},
      {0, 0, {700, 700, 1.0 / 700.0}},
      {-5, 10, {700, 4400, 1.0 / 700.0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
    const SurfaceSize fit = FitSurfaceToWindow(c.windowWidth, c.windowHeight);
    EXPECT_EQ(fit.widthPx, c.fit.widthPx);
    EXPECT_EQ(fit.heightPx, c.fit.heightPx);
    EXPECT_DOUBLE_EQ(fit.scale, c.fit.scale);
    // Shown at its scale, the surface never overflows the window.
    EXPECT_LE(fit.widthPx * fit.scale, std::max(c.windowWidth, 1) + 1e-9);
    EXPECT_LE(fit.heightPx * fit.scale, std::max(c.windowHeight, 1) + 1e-9);
  }
}

}  // namespace
