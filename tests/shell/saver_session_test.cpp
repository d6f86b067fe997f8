#include "shell/saver_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "recording_desktop.h"

namespace {

class ClearRecordingSurface final : public DrawingSurface {
 public:
  explicit ClearRecordingSurface(Trace& trace) : trace_(trace) {}
  void ClearSurface() override { trace_.push_back("clear"); }
  void SetDrawingColour(Colour) override {}
  void SetFontSize(float) override {}
  void FillBox(float, float, float, float, Colour) override {}
  void DrawLine(float, float, float, float) override {}
  void DrawLine(float, float, float, float, Colour) override {}
  void PlotPoint(float, float) override {}
  void PrintItems(std::initializer_list<PrintItem>) override {}
  float ScreenWidthPx() const override { return 1024.0f; }
  float ScreenHeightPx() const override { return 768.0f; }

 private:
  Trace& trace_;
};

// Runs the window's handlers inside chosen pump calls, as a platform does.
class ScriptedPump final : public EventPump {
 public:
  void PumpEvents() override {
    ++calls;
    if (onCall) onCall(calls);
  }
  long calls = 0;
  std::function<void(long call)> onCall;
};

struct Rig {
  Rig()
      : desktop(trace),
        surface(trace),
        session(desktop, surface, pump, flag, {.movePauseCount = 5, .gamePauseCount = 50}) {}
  Trace trace;
  RecordingDesktop desktop;
  ClearRecordingSurface surface;
  ScriptedPump pump;
  StopFlag flag;
  SaverSession session;
};

// SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, -1, "", 0), then ShowCursor(0).
const Trace kStart{"show", "setting active", "pointer hidden", "refresh"};

TEST(SaverSession, StopTriggersRunTheStopAndShutdownStepsOnceInOrder) {
  struct Case {
    const char* name;
    std::function<void(SaverSession&)> fire;
  };
  const Case kCases[] = {
      {"click", [](SaverSession& s) { s.Form_Click(); }},
      {"any key", [](SaverSession& s) { s.Form_KeyDown(16, 1); }},
      {"motion away from the first position",
       [](SaverSession& s) {
         s.Form_MouseMove(0, 0, 100.0f, 100.0f);
         s.Form_MouseMove(0, 0, 100.4f, 100.0f);
         s.Form_MouseMove(0, 0, 101.0f, 100.0f);
       }},
      {"all of them before one stop test",
       [](SaverSession& s) {
         s.Form_Click();
         s.Form_KeyDown(65, 0);
         s.Form_MouseMove(0, 0, 3.0f, 3.0f);
         s.Form_MouseMove(0, 0, 9.0f, 3.0f);
       }},
      // The steps run inside the handler; the cycle's own stop then finds
      // them done.
      {"the stop steps at once, as a session ends", [](SaverSession& s) { s.StopNow(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.pump.onCall = [&](long call) {
      if (call == 1000) c.fire(rig.session);
    };
    rig.session.Form_Load();

    Trace expected = kStart;
    // The black goes on the screen before the window goes.
    for (const char* step : {"clear", "refresh", "hide", "setting inactive", "pointer shown", "end"}) {
      expected.push_back(step);
    }
    // Clears between games come from the cycle; take them out to compare the steps.
    Trace steps;
    for (std::size_t i = 0; i < rig.trace.size(); ++i) {
      const bool lastClear = rig.trace[i] == "clear" && i + 1 < rig.trace.size() && rig.trace[i + 1] == "refresh";
      if (rig.trace[i] != "clear" || lastClear) steps.push_back(rig.trace[i]);
    }
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(rig.flag.Raised());
    EXPECT_TRUE(rig.session.Unloaded());
  }
}

TEST(SaverSession, MotionAtTheRecordedPositionKeepsItRunning) {
  Rig rig;
  bool runningAfterMotions = false;
  rig.pump.onCall = [&](long call) {
    if (call == 10) {
      rig.session.Form_MouseMove(0, 0, 50.0f, 60.0f);
      rig.session.Form_MouseMove(0, 0, 50.5f, 59.6f);
    } else if (call == 11) {
      runningAfterMotions = !rig.flag.Raised();
      rig.session.Form_Click();
    }
  };
  rig.session.Form_Load();
  EXPECT_TRUE(runningAfterMotions);
  EXPECT_EQ(rig.pump.calls, 11);
}

// The window system closes the window, or a termination signal comes: the
// unload runs inside the pump, without the clear and hide of the stop steps.
TEST(SaverSession, UnloadFromInsideThePumpSkipsTheStopStepsAndRunsOnce) {
  Rig rig;
  rig.pump.onCall = [&](long call) {
    if (call != 300) return;
    std::int16_t cancel = 0;
    rig.session.Form_Unload(cancel);
    rig.session.Form_Unload(cancel);
  };
  rig.session.Form_Load();
  Trace expected = kStart;
  for (const char* step : {"setting inactive", "pointer shown", "end"}) expected.push_back(step);
  Trace steps;
  for (const std::string& s : rig.trace) {
    if (s != "clear") steps.push_back(s);
  }
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(rig.pump.calls, 300) << "the cycle went on after the unload";
}

}  // namespace
