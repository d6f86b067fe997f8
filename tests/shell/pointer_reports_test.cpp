#include "shell/pointer_reports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "shell/saver_session.h"

namespace {

struct Step {
  enum Kind : std::uint8_t { kRests, kRoute, kPlace, kMove } kind;
  PointerPosition at;
  // For reports: what the mouse-move handler gets, in order.
  std::vector<PointerPosition> passed;
};

struct Story {
  const char* name;
  bool routed;
  std::vector<Step> steps;
  // Whether the first-sample rule, fed what was passed, stops the saver.
  bool stops;
};

TEST(PointerReports, WhatTheMouseMoveHandlerGets) {
  const Story kStories[] = {
      {"the resting place is the first sample, and a report there is no move",
       true,
       {{Step::kRests, {300, 200}, {{300, 200}}}, {Step::kPlace, {300, 200}, {{300, 200}}}},
       false},
      {"a first report elsewhere is a move",
       true,
       {{Step::kRests, {5, 5}, {{5, 5}}}, {Step::kPlace, {300, 200}, {{300, 200}}}},
       true},
      {"with no resting place known, the first report only records",
       true,
       {{Step::kPlace, {300, 200}, {{300, 200}}}, {Step::kPlace, {300, 200}, {{300, 200}}}},
       false},
      {"with no resting place known, a first device move only records",
       true,
       {{Step::kMove, {300, 200}, {{300, 200}}}},
       false},
      {"before routing, reports only say where the pointer rests",
       false,
       {{Step::kRests, {5, 5}, {}},
        {Step::kPlace, {900, 500}, {}},
        {Step::kPlace, {960, 540}, {}},
        {Step::kRoute, {}, {}},
        {Step::kMove, {990, 560}, {{960, 540}, {990, 560}}}},
       true},
      {"the first report once routed is the first sample",
       false,
       {{Step::kRests, {5, 5}, {}},
        {Step::kRoute, {}, {}},
        {Step::kPlace, {960, 540}, {{960, 540}}},
        {Step::kPlace, {960, 540}, {{960, 540}}}},
       false},
      {"a device move that stays in place is no move",
       false,
       {{Step::kRests, {300, 200}, {}}, {Step::kRoute, {}, {}}, {Step::kMove, {300, 200}, {{300, 200}, {300, 200}}}},
       false},
      {"a device move counts before routing too",
       false,
       {{Step::kRests, {5, 5}, {}}, {Step::kMove, {40, 40}, {{5, 5}, {40, 40}}}},
       true},
      {"only the first report brings the resting place",
       false,
       {{Step::kRests, {5, 5}, {}},
        {Step::kRoute, {}, {}},
        {Step::kPlace, {300, 200}, {{300, 200}}},
        {Step::kMove, {300, 200}, {{300, 200}}},
        {Step::kMove, {301, 200}, {{301, 200}}}},
       true},
  };
  for (const Story& story : kStories) {
    SCOPED_TRACE(story.name);
    PointerReports reports(story.routed);
    std::int16_t startX = 0;
    std::int16_t startY = 0;
    bool stopped = false;
    for (const Step& step : story.steps) {
      PointerReports::Passed passed;
      switch (step.kind) {
        case Step::kRests:
          passed = reports.Rests(step.at);
          break;
        case Step::kRoute:
          reports.Route();
          break;
        case Step::kPlace:
        case Step::kMove:
          passed = reports.Report(step.at, step.kind == Step::kMove);
          break;
      }
      ASSERT_EQ(passed.count, static_cast<int>(step.passed.size()));
      for (int i = 0; i < passed.count; ++i) {
        EXPECT_EQ(passed.at[i], step.passed[i]);
        stopped = MouseMoveStops(startX, startY, passed.at[i].x, passed.at[i].y) || stopped;
      }
    }
    EXPECT_EQ(stopped, story.stops);
  }
}

}  // namespace
