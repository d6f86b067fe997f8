#include "display/game_choices.h"

#include <gtest/gtest.h>

#include "recording_surface.h"
#include "scripted_random.h"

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
    ScriptedRandom rng({c.draw});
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
    ScriptedRandom rng({c.drawX, c.drawY});
    EXPECT_EQ(ChooseLayoutOrigin(surface, rng), c.origin);
    EXPECT_EQ(rng.draws, 2);
  }
}

}  // namespace
