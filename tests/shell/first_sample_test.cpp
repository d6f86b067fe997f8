#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "shell/saver_session.h"

namespace {

TEST(RoundToInt16, HalvesGoToTheEvenNeighbourAndTheEndsSaturate) {
  const std::pair<float, std::int16_t> kCases[] = {
      {10.4f, 10}, {10.5f, 10}, {11.5f, 12},       {10.6f, 11},       {-0.5f, 0},
      {-1.5f, -2}, {0.49f, 0},  {32767.4f, 32767}, {40000.0f, 32767}, {-40000.0f, -32768},
  };
  for (const auto& [value, expected] : kCases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(RoundToInt16(value), expected);
  }
}

struct Event {
  float x;
  float y;
  bool stops;
};

struct Sequence {
  const char* name;
  std::vector<Event> events;
  std::int16_t recordedX;
  std::int16_t recordedY;
};

// Each event's verdict is checked in order; the recorded pair at the end.
TEST(MouseMoveStops, FirstSampleRule) {
  const Sequence kSequences[] = {
      {"first event only records", {{300, 200, false}}, 300, 200},
      {"same place again", {{300, 200, false}, {300, 200, false}}, 300, 200},
      {"x alone changes", {{300, 200, false}, {301, 200, true}}, 300, 200},
      {"y alone changes", {{300, 200, false}, {300, 199, true}}, 300, 200},
      {"rounds to the recorded integers", {{10, 20, false}, {10.4f, 20, false}, {10.5f, 19.5f, false}}, 10, 20},
      {"10.5 is 10 but 11.5 is 12", {{11, 20, false}, {11.5f, 20, true}}, 11, 20},
      {"compares with the recorded place, not the last event",
       {{300, 200, false}, {300.4f, 200, false}, {299.6f, 200, false}, {299.4f, 200, true}},
       300,
       200},
      {"(0, 0) stays unrecorded", {{0, 0, false}, {0.4f, -0.4f, false}, {50, 60, false}, {51, 60, true}}, 50, 60},
      {"one zero coordinate counts as recorded", {{0, 7, false}, {0, 0, true}}, 0, 7},
      {"rounding to zero leaves it unrecorded", {{0.5f, -0.5f, false}, {5, 5, false}}, 5, 5},
  };
  for (const Sequence& s : kSequences) {
    SCOPED_TRACE(s.name);
    std::int16_t mouseStartX = 0;
    std::int16_t mouseStartY = 0;
    for (std::size_t i = 0; i < s.events.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "event " << i);
      EXPECT_EQ(MouseMoveStops(mouseStartX, mouseStartY, s.events[i].x, s.events[i].y), s.events[i].stops);
    }
    EXPECT_EQ(mouseStartX, s.recordedX);
    EXPECT_EQ(mouseStartY, s.recordedY);
  }
}

}  // namespace
