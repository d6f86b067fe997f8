#include "shell/saver_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "recording_desktop.h"
#include "shell/front_end.h"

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
      {1922, 1100, 2.0, {961, 550, 2.0}},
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

// A window that would hold the whole 700 x 550 picture at a lower density gets
// the largest density that shows all of it, never below 1; at 1 the picture is
// clipped as on any small screen.
TEST(SurfaceForWindow, LowersTheDensityJustEnoughForThePictureToFit) {
  struct Case {
    int width, height;
    double scale;
    int widthPx, heightPx;
  };
  constexpr Case kCases[] = {
      {1920, 1080, 2.0, 977, 550},                               // 540 high at 2: the header's rows were lost
      {1921, 1081, 2.0, 977, 550}, {1399, 1100, 2.0, 700, 550},  // too narrow by half a pixel
      {1366, 768, 1.5, 978, 550},  {1280, 800, 2.0, 880, 550},  {800, 500, 2.0, 800, 500},  // too small even at 1
      {640, 480, 1.25, 640, 480},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.scale);
    const SurfaceSize size = SurfaceForWindow(c.width, c.height, c.scale);
    EXPECT_EQ(size.widthPx, c.widthPx);
    EXPECT_EQ(size.heightPx, c.heightPx);
    EXPECT_GE(size.scale, 1.0);
    EXPECT_LT(size.scale, c.scale);
    EXPECT_LE(std::ceil(size.widthPx * size.scale), c.width);
    EXPECT_LE(std::ceil(size.heightPx * size.scale), c.height);
    if (size.scale > 1.0) {
      // The largest that fits: a thousandth more would cut the picture.
      const double more = size.scale * 1.001;
      EXPECT_TRUE(std::floor(c.width / more) < 700 || std::floor(c.height / more) < 550);
    }
  }
}

// Every character a solid block; enough for text to change pixels.
class BlockGlyphs final : public GlyphSource {
 public:
  FaceMetrics Metrics() const override { return {}; }
  GlyphImage Render(char32_t /*character*/, int emPx) override {
    const int side = std::max(1, emPx / 2);
    return {.left = 0,
            .top = side,
            .width = side,
            .height = side,
            .advance = emPx,
            .coverage = std::vector<std::uint8_t>(static_cast<std::size_t>(side * side), 255)};
  }
};

// A window system whose time passes only in its waits, and whose dispatches run
// what the test wants.
class ScriptedPump final : public PacedPump {
 public:
  using PacedPump::PacedPump;
  std::function<void(int dispatch)> onDispatch;
  int dispatches = 0;

 private:
  void DispatchPending() override {
    ++dispatches;
    if (onDispatch) onDispatch(dispatches);
  }
  void WaitForEvents(std::chrono::nanoseconds most) override { now_ += most; }
  Clock::time_point Now() const override { return now_; }

  Clock::time_point now_{};
};

// A front end as the wiring sees it: it shows what changed when the pump asks,
// and counts what it has shown.
struct FrontEnd {
  SaverParts::PumpMaker MakePump() {
    return [this](const StopFlag& stopFlag, std::function<void()> beforeDispatch,
                  std::function<std::uint64_t()> drawingCount) {
      auto made = std::make_unique<ScriptedPump>(stopFlag, std::move(beforeDispatch), std::move(drawingCount));
      pump = made.get();
      return made;
    };
  }
  void ShowChanged(SaverParts& parts) {
    if (!parts.tracked.TakeChangedArea().IsEmpty()) ++framesShown;
  }

  BlockGlyphs glyphs;
  ScriptedPump* pump = nullptr;
  int framesShown = 0;
};

constexpr int kStopAtDispatch = 12;

// The session draws on the surface the pump shows from: a saver whose match
// went to another surface would stay black.
TEST(SaverParts, TheSessionsDrawingReachesTheWindow) {
  Trace trace;
  RecordingDesktop desktop(trace);
  FrontEnd front;
  SaverParts* wired = nullptr;
  SaverParts parts(
      desktop, front.glyphs, {800, 600, 1.0}, [&] { front.ShowChanged(*wired); }, front.MakePump());
  wired = &parts;
  ASSERT_NE(front.pump, nullptr);
  ASSERT_TRUE(parts.session);
  front.pump->onDispatch = [&](int dispatch) {
    if (dispatch == kStopAtDispatch) parts.session->Form_Click();
  };

  parts.session->Form_Load();
  EXPECT_GT(front.framesShown, 0);
  EXPECT_EQ(front.pump->dispatches, kStopAtDispatch);
  EXPECT_EQ(trace.back(), "end");
}

// Hosted mode: the host's window gets its first picture from `prepared`, before
// the first game draws and before the first events are served.
TEST(SaverParts, WithoutASessionTheMatchPlaysAfterPrepared) {
  FrontEnd front;
  SaverParts* wired = nullptr;
  SaverParts parts(
      front.glyphs, {800, 600, 1.0}, [&] { front.ShowChanged(*wired); }, front.MakePump());
  wired = &parts;
  ASSERT_NE(front.pump, nullptr);
  EXPECT_FALSE(parts.session);
  // Nothing in hosted mode raises the flag; the test stands in for a host that
  // would end the process instead.
  front.pump->onDispatch = [&](int dispatch) {
    if (dispatch == kStopAtDispatch) parts.stopFlag.Raise();
  };

  int prepared = 0;
  parts.PlayWithoutSession([&] {
    ++prepared;
    EXPECT_EQ(parts.tracked.DrawCount(), 0u);
    EXPECT_EQ(front.pump->dispatches, 0);
  });
  EXPECT_EQ(prepared, 1);
  EXPECT_GT(front.framesShown, 0);
  EXPECT_EQ(front.pump->dispatches, kStopAtDispatch);
}

// The saver window's life as every front end gets it: a window that records
// the desktop calls, and whose end leaves by an exception, as a real one
// leaves the process.
class RecordingWindow final : public SaverWindowBase {
 public:
  struct Ended {};

  explicit RecordingWindow(Trace& trace)
      : desktop_(trace),
        trace_(trace),
        parts_(
            *this, front.glyphs, {800, 600, 1.0}, [this] { front.ShowChanged(parts_); }, front.MakePump()) {}

  void ShowWindow() override { desktop_.ShowWindow(); }
  void RefreshWindow() override {
    desktop_.RefreshWindow();
    if (terminateAtRefresh && termination) termination();
  }
  void HideWindow() override { desktop_.HideWindow(); }
  void SetPointerVisible(bool visible) override { desktop_.SetPointerVisible(visible); }
  void SetScreenSaverActive(bool active) override { desktop_.SetScreenSaverActive(active); }

  SaverParts& Parts() override { return parts_; }

  FrontEnd front;
  std::function<void()> termination;
  // Start step 6 is outside the pump, which would swallow the test's way out.
  bool terminateAtRefresh = false;

 private:
  void ServeTermination(const std::function<void()>& unload) override {
    trace_.push_back(unload ? "termination served" : "termination not served");
    termination = unload;
  }
  [[noreturn]] void EndProcess() override {
    trace_.push_back("process ends");
    throw Ended{};
  }

  RecordingDesktop desktop_;
  Trace& trace_;
  SaverParts parts_;
};

// The termination request is served before the window shows; a stop by input
// runs the whole stop steps and ends the process once, after the statistics.
TEST(SaverWindowBase, ServesTerminationFirstAndEndsOnceAfterTheStopSteps) {
  Trace trace;
  RecordingWindow window(trace);
  window.front.pump->onDispatch = [&](int dispatch) {
    if (dispatch == kStopAtDispatch) window.Parts().session->Form_Click();
  };
  EXPECT_THROW(window.Run(), RecordingWindow::Ended);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], "termination served");
  EXPECT_EQ(trace[1], "show");
  const Trace tail{"refresh", "hide", "setting inactive", "pointer shown", "process ends"};
  ASSERT_GE(trace.size(), tail.size());
  EXPECT_EQ(Trace(trace.end() - static_cast<std::ptrdiff_t>(tail.size()), trace.end()), tail);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "process ends"), 1);
}

// What a termination request runs is the unload handler: the desktop is
// restored and the process ends, with no clear or hide, as when the window
// system closes the window.
TEST(SaverWindowBase, ATerminationRequestRunsTheUnloadHandler) {
  Trace trace;
  RecordingWindow window(trace);
  window.terminateAtRefresh = true;
  // Should nothing have been served, a click ends the run instead of the match
  // playing on.
  window.front.pump->onDispatch = [&](int dispatch) {
    if (dispatch == kStopAtDispatch) window.Parts().session->Form_Click();
  };
  EXPECT_THROW(window.Run(), RecordingWindow::Ended);
  EXPECT_EQ(trace, (Trace{"termination served", "show", "setting active", "pointer hidden", "refresh",
                          "setting inactive", "pointer shown", "process ends"}));
}

}  // namespace
