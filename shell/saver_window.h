#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "display/match_cycle.h"
#include "shell/saver_stats.h"

class CoverWindow;
class PacedEventPump;
class ResizingSurface;
class QImage;
class QTimer;
class SeededRandomSource;
class TerminationSignals;
class TrackedSurface;

// Round half to even, as the desktop's conversion to a 16-bit integer does;
// values beyond the 16-bit range saturate instead of overflowing.
std::int16_t RoundToInt16(float value);

// The first-sample rule: the first position recorded is the reference, (0, 0)
// meaning none yet; true when this event has to stop the saver.
bool MouseMoveStops(std::int16_t& mouseStartX, std::int16_t& mouseStartY, float x, float y);

struct SaverServices {
  // On the desktop this never returns; in tests it does, and the window then
  // lets the cycle come to an end.
  std::function<void()> endProgram;
  Pacing pacing{};
};

// The full-screen saver window. Form_Load is the saver's main routine: it shows
// the window, runs the match cycle inside itself and, once a stop trigger has
// fired, ends the program through Form_Unload. The window covers the primary
// monitor, where the match plays; every other monitor gets a black cover whose
// input stops the saver too. Monitors that come, go or change size while it runs
// are followed: covers at once, the match from its next game.
class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(SaverServices services, QWidget* parent = nullptr);
  ~Form1() override;

  void Form_Load();
  void Form_Click();
  void Form_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
  void Form_MouseMove(std::int16_t Button, std::int16_t Shift, float x, float y);
  void Form_Unload(std::int16_t& Cancel);

  StopFlag StopFlagValue() const { return stopFlag_; }
  const QImage& SurfaceImage() const;
  const MatchCycle* Cycle() const { return cycle_.get(); }
  const std::vector<CoverWindow*>& Covers() const { return covers_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowOverScreen();
  void FollowScreens();
  bool GrabInput();
  void PostRepaint();

  SaverServices services_;
  StopFlag stopFlag_ = kStopRun;
  std::int16_t MouseStartX = 0;
  std::int16_t MouseStartY = 0;
  bool unloaded_ = false;

  std::unique_ptr<ResizingSurface> surface_;
  std::unique_ptr<TrackedSurface> tracked_;
  std::unique_ptr<PacedEventPump> pump_;
  std::unique_ptr<SeededRandomSource> rng_;
  std::unique_ptr<MatchCycle> cycle_;
  TerminationSignals* signals_ = nullptr;
  QTimer* grabRetry_ = nullptr;
  std::vector<CoverWindow*> covers_;  // children: Qt deletes them with the window
  SaverStats stats_;
};
