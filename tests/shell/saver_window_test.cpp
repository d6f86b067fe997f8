#include "platform/qt/saver_window.h"

#include <csignal>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "platform/qt/pointer.h"
#include "platform/qt/screensaver_setting.h"

namespace {

// Short pauses, so a game takes milliseconds and every trigger is tested in the
// middle of play.
constexpr Pacing kShortPacing{.movePauseCount = 50, .gamePauseCount = 500};
constexpr int kTriggerAfterMs = 150;
constexpr int kGiveUpAfterMs = 20'000;

struct Observed {
  int endCalls = 0;
  int endCallsWhileRunning = -1;
  int pointerCountWhileRunning = 0;
  bool blankCursorWhileRunning = false;
  bool settingActiveWhileRunning = false;
  bool visibleWhileRunning = false;
  bool coversScreenWhileRunning = false;
  bool boardDrawnWhileRunning = false;
  int pointerCountAtEnd = 0;
  bool settingActiveAtEnd = true;
  bool visibleAtEnd = true;
  bool surfaceBlackAtEnd = false;
  bool lastPaintBlackWhenHidden = false;
  bool timedOut = false;
};

bool AllBlack(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      if (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x])) return false;
    }
  }
  return true;
}

// Notes whether the last paint before the window was hidden covered the whole
// window with black: what a watcher saw as the window went away.
class PaintWatch final : public QObject {
 public:
  PaintWatch(Form1& window, Observed& seen) : window_(window), seen_(seen) { window.installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const auto* paint = static_cast<QPaintEvent*>(event);
      lastPaintBlack_ = paint->region().contains(window_.rect()) && AllBlack(window_.SurfaceImage());
    } else if (event->type() == QEvent::Hide) {
      seen_.lastPaintBlackWhenHidden = lastPaintBlack_;
    }
    return false;
  }

 private:
  Form1& window_;
  Observed& seen_;
  bool lastPaintBlack_ = false;
};

// Runs a saver with a short cycle, lets the trigger loose on it after a while and
// records what could be seen while it ran and once its load handler returned.
Observed RunSaver(const std::function<void(Form1&)>& trigger) {
  Observed seen;
  Form1 window(SaverServices{.endProgram =
                                 [&seen] {
                                   ++seen.endCalls;
                                   seen.pointerCountAtEnd = PointerDisplayCount();
                                   seen.settingActiveAtEnd = ScreenSaverActive();
                                 },
                             .pacing = kShortPacing});
  PaintWatch paints(window, seen);
  QTimer::singleShot(kTriggerAfterMs, &window, [&] {
    seen.endCallsWhileRunning = seen.endCalls;
    seen.pointerCountWhileRunning = PointerDisplayCount();
    const QCursor* cursor = QGuiApplication::overrideCursor();
    seen.blankCursorWhileRunning = cursor != nullptr && cursor->shape() == Qt::BlankCursor;
    seen.settingActiveWhileRunning = ScreenSaverActive();
    seen.visibleWhileRunning = window.isVisible();
    seen.coversScreenWhileRunning = window.geometry() == QGuiApplication::primaryScreen()->geometry();
    seen.boardDrawnWhileRunning = !AllBlack(window.SurfaceImage());
    trigger(window);
  });
  QTimer::singleShot(kGiveUpAfterMs, &window, [&] {
    seen.timedOut = true;
    window.close();
  });
  window.Form_Load();
  seen.visibleAtEnd = window.isVisible();
  seen.surfaceBlackAtEnd = AllBlack(window.SurfaceImage());
  return seen;
}

void ExpectRanAndEndedOnce(const Observed& seen) {
  EXPECT_FALSE(seen.timedOut);
  EXPECT_EQ(seen.endCallsWhileRunning, 0);
  EXPECT_EQ(seen.pointerCountWhileRunning, -1);
  EXPECT_TRUE(seen.blankCursorWhileRunning);
  EXPECT_TRUE(seen.settingActiveWhileRunning);
  EXPECT_TRUE(seen.visibleWhileRunning);
  EXPECT_TRUE(seen.coversScreenWhileRunning);
  EXPECT_TRUE(seen.boardDrawnWhileRunning);

  EXPECT_EQ(seen.endCalls, 1);
  EXPECT_EQ(seen.pointerCountAtEnd, 0);
  EXPECT_FALSE(seen.settingActiveAtEnd);
  EXPECT_EQ(PointerDisplayCount(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(ScreenSaverActive());
}

struct Trigger {
  const char* name;
  std::function<void(Form1&)> fire;
  // The stop steps run; a close or a signal goes straight to the unload, and on
  // the desktop the process ends with the window as it stands.
  bool runsStopSteps;
};

TEST(SaverWindow, EveryStopTriggerRestoresTheDesktopAndEndsOnce) {
  const Trigger kTriggers[] = {
      {"key", [](Form1& w) { QTest::keyClick(&w, Qt::Key_A); }, true},
      {"shift key", [](Form1& w) { QTest::keyClick(&w, Qt::Key_Shift); }, true},
      {"left click", [](Form1& w) { QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(40, 40)); }, true},
      {"right click", [](Form1& w) { QTest::mouseClick(&w, Qt::RightButton, {}, QPoint(40, 40)); }, true},
      {"motion away from the first position",
       [](Form1& w) {
         QTest::mouseMove(w.windowHandle(), QPoint(100, 100));
         QTest::mouseMove(w.windowHandle(), QPoint(160, 120));
       },
       true},
      {"key, click and motion at once",
       [](Form1& w) {
         QTest::keyClick(&w, Qt::Key_Space);
         QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
         QTest::mouseMove(w.windowHandle(), QPoint(300, 300));
         QTest::mouseMove(w.windowHandle(), QPoint(10, 300));
       },
       true},
      {"window system closes the window", [](Form1& w) { w.close(); }, false},
      {"SIGTERM", [](Form1&) { std::raise(SIGTERM); }, false},
      {"SIGINT", [](Form1&) { std::raise(SIGINT); }, false},
      {"SIGHUP", [](Form1&) { std::raise(SIGHUP); }, false},
  };
  for (const Trigger& t : kTriggers) {
    SCOPED_TRACE(t.name);
    const Observed seen = RunSaver(t.fire);
    ExpectRanAndEndedOnce(seen);
    if (t.runsStopSteps) {
      EXPECT_TRUE(seen.surfaceBlackAtEnd);
      EXPECT_TRUE(seen.lastPaintBlackWhenHidden) << "the window was hidden still showing the board";
      EXPECT_FALSE(seen.visibleAtEnd);
    }
  }
}

TEST(SaverWindow, MotionAtTheFirstPositionKeepsItRunning) {
  // The first motion only records where the pointer rests; the same place again
  // changes nothing, so the saver is still running when the watchdog closes it.
  bool runningAfterMotions = false;
  Observed seen = RunSaver([&](Form1& w) {
    QTest::mouseMove(w.windowHandle(), QPoint(100, 100));
    QTest::mouseMove(w.windowHandle(), QPoint(100, 100));
    QTimer::singleShot(100, &w, [&] {
      runningAfterMotions = w.StopFlagValue() == kStopRun;
      w.close();
    });
  });
  EXPECT_TRUE(runningAfterMotions);
  EXPECT_EQ(seen.endCalls, 1);
}

}  // namespace
