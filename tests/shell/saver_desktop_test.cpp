#include "shell/saver_desktop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "recording_desktop.h"

namespace {

// The display counter of every front end: the pointer changes only where the
// count crosses from 0 to -1 and back, however the calls come.
TEST(DesktopCalls, ShowCursorCountsAndChangesThePointerOnlyAcrossZero) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> calls;
    std::vector<int> counts;
    Trace changes;
  };
  const Case kCases[] = {
      {"the saver's hide and show", {0, -1}, {-1, 0}, {"pointer hidden", "pointer shown"}},
      {"a show first keeps it visible", {-1, 0}, {1, 0}, {}},
      {"two hides need two shows", {0, 0, -1, -1}, {-1, -2, -1, 0}, {"pointer hidden", "pointer shown"}},
      {"a show above zero needs one hide more", {-1, 0, 0, -1}, {1, 0, -1, 0}, {"pointer hidden", "pointer shown"}},
      {"any non-zero argument shows",
       {0, 1, 0, 7},
       {-1, 0, -1, 0},
       {"pointer hidden", "pointer shown", "pointer hidden", "pointer shown"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Trace trace;
    RecordingDesktop desktop(trace);
    DesktopCalls calls(desktop);
    std::vector<int> counts;
    for (const std::int32_t show : c.calls) counts.push_back(calls.ShowCursor(show));
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(trace, c.changes);
  }
}

TEST(DesktopCalls, SystemParametersInfoAKnowsOnlyTheScreenSaverSetting) {
  struct Case {
    std::uint32_t action;
    std::int32_t param;
    std::uint32_t winIni;
    int result;
    Trace changes;
  };
  // 16 is SPI_GETSCREENSAVEACTIVE, 15 SPI_SETSCREENSAVETIMEOUT; winIni 3 asks
  // for the profile to be written and the change announced.
  const Case kCases[] = {
      {kSpiSetScreenSaveActive, -1, 0, 1, {"setting active"}},
      {kSpiSetScreenSaveActive, 0, 0, 1, {"setting inactive"}},
      {kSpiSetScreenSaveActive, 1, 3, 1, {"setting active"}},
      {16, -1, 0, 0, {}},
      {15, 0, 0, 0, {}},
      {0, -1, 0, 0, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << ", param " << c.param);
    Trace trace;
    RecordingDesktop desktop(trace);
    DesktopCalls calls(desktop);
    EXPECT_EQ(calls.SystemParametersInfoA(c.action, c.param, "", c.winIni), c.result);
    EXPECT_EQ(trace, c.changes);
  }
}

}  // namespace
