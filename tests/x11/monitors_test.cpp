#include "platform/x11/monitors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr PixelRect kScreen{0, 0, 3840, 1080};
constexpr PixelRect kLeft{0, 0, 1920, 1080};
constexpr PixelRect kRight{1920, 0, 3840, 1080};
constexpr PixelRect kOff{1920, 0, 1920, 0};

TEST(PlanMonitors, PrimaryGetsTheMatchAndEveryOtherAreaOneCover) {
  struct Case {
    const char* what;
    std::vector<Monitor> monitors;
    MonitorPlan expected;
  };
  const Case kCases[] = {
      {"no monitor at all: the whole screen", {}, {kScreen, {}}},
      {"only switched-off monitors", {{kOff, true}}, {kScreen, {}}},
      {"one monitor", {{kLeft, false}}, {kLeft, {}}},
      {"primary on the right", {{kLeft, false}, {kRight, true}}, {kRight, {kLeft}}},
      {"none marked: the first", {{kRight, false}, {kLeft, false}}, {kRight, {kLeft}}},
      {"a switched-off primary counts for nothing", {{kOff, true}, {kLeft, false}, {kRight, false}}, {kLeft, {kRight}}},
      {"a mirror of the primary needs no cover", {{kLeft, true}, {kLeft, false}, {kRight, false}}, {kLeft, {kRight}}},
      {"two mirrors share one cover", {{kLeft, true}, {kRight, false}, {kRight, false}}, {kLeft, {kRight}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlanMonitors(c.monitors, kScreen), c.expected);
  }
}

}  // namespace
