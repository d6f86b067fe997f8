#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QWidget>

#include "display/match_cycle.h"
#include "shell/saver_session.h"
#include "shell/saver_stats.h"

class CoverWindow;
class PacedEventPump;
class QImage;
class QTimer;
class ResizingSurface;
class TerminationSignals;
class TrackedSurface;
class X11Picture;

struct SaverServices {
  // On the desktop this never returns; in tests it does, and the session then
  // lets the cycle come to an end.
  std::function<void()> endProgram;
  Pacing pacing{};
};

// The full-screen saver window of the Qt front end: the window, its input and
// the desktop calls behind the shared SaverSession, whose Form_Load is the
// saver's main routine. The window covers the primary monitor, where the match
// plays; every other monitor gets a black cover whose input stops the saver too.
// Monitors that come, go or change size while it runs are followed: covers at
// once, the match from its next game.
class Form1 : public QWidget, private SaverDesktop {
  Q_OBJECT

 public:
  explicit Form1(SaverServices services, QWidget* parent = nullptr);
  ~Form1() override;

  void Form_Load();

  std::int16_t StopFlagValue() const { return stopFlag_.Value(); }
  const QImage& SurfaceImage() const;
  const MatchCycle* Cycle() const { return session_->Cycle(); }
  const std::vector<CoverWindow*>& Covers() const { return covers_; }

 protected:
  QPaintEngine* paintEngine() const override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowWindow() override;
  void RefreshWindow() override;
  void HideWindow() override;
  int SystemParametersInfoA(std::uint32_t action, std::int32_t param, const void* pvParam,
                            std::uint32_t winIni) override;
  int ShowCursor(std::int32_t show) override;
  void EndProgram() override;

  void FollowScreens();
  bool GrabInput();
  void PostRepaint();
  void PaintOnScreen(const QRegion& region);
  void Unload();

  SaverServices services_;
  StopFlag stopFlag_;
  std::unique_ptr<ResizingSurface> surface_;
  // On X the window's pixels, put there straight from the surface.
  std::unique_ptr<X11Picture> screen_;
  std::unique_ptr<TrackedSurface> tracked_;
  std::unique_ptr<PacedEventPump> pump_;
  std::unique_ptr<SaverSession> session_;
  TerminationSignals* signals_ = nullptr;
  QTimer* grabRetry_ = nullptr;
  std::vector<CoverWindow*> covers_;  // children: Qt deletes them with the window
  SaverStats stats_;
};
