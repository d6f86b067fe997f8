#include "platform/qt/hosted_saver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QSocketNotifier>

#include "display/game_choices.h"
#include "display/match_cycle.h"
#include "engine/random_source.h"
#include "platform/qt/end_program.h"
#include "platform/qt/event_pump.h"
#include "platform/qt/japanese_font.h"
#include "platform/qt/resizing_surface.h"
#include "platform/qt/termination_signals.h"
#include "platform/qt/x11_host_window.h"
#include "shell/saver_stats.h"
#include "display/tracked_surface.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "velmoraq: %s\n", message.c_str());
  std::fflush(nullptr);
  _exit(1);
}

// Shows the match's surface in the host window: at its own size when the window
// is large enough, otherwise scaled down as a whole, keeping its proportions;
// whatever of the window the picture leaves uncovered is black.
class HostedView {
 public:
  HostedView(X11HostWindow& host, ResizingSurface& surface, TrackedSurface& tracked)
      : host_(host), surface_(surface), tracked_(tracked) {}

  void Resized(int width, int height) {
    const SurfaceFit fit = FitSurfaceToWindow(width, height);
    surface_.RequestSize(fit.widthPx, fit.heightPx, 1.0);
    // The game under way keeps its picture until it ends; until then it is shown
    // fitted to the new size, never left as whatever the window held.
    Present(true);
  }

  void Present(bool whole = false) {
    const PixelRect area = tracked_.TakeChangedArea();
    const QRect changed(area.left, area.top, area.Width(), area.Height());
    if (changed.isEmpty() && !whole) return;
    const QImage& image = surface_.Image();
    const double scale = std::min({1.0, static_cast<double>(host_.Width()) / image.width(),
                                   static_cast<double>(host_.Height()) / image.height()});
    QRect shown;
    if (scale >= 1.0) {
      shown = image.rect();
      const PixelRect drawn = tracked_.DrawnArea();
      host_.Picture().ShowArea(image, whole ? image.rect() : changed,
                               QRect(drawn.left, drawn.top, drawn.Width(), drawn.Height()));
    } else {
      const QImage scaled = image.scaled(std::max(1, static_cast<int>(std::floor(image.width() * scale))),
                                         std::max(1, static_cast<int>(std::floor(image.height() * scale))),
                                         Qt::KeepAspectRatio, Qt::SmoothTransformation);
      shown = scaled.rect();
      host_.Picture().PutImage(scaled, scaled.rect(), QPoint(0, 0));
    }
    if (whole) {
      // Right of and below the picture.
      host_.Picture().FillBlack(QRect(shown.width(), 0, host_.Width() - shown.width(), host_.Height()));
      host_.Picture().FillBlack(QRect(0, shown.height(), shown.width(), host_.Height() - shown.height()));
    }
    host_.Picture().Flush();
    stats_.FramePosted();
    stats_.FrameShown();
  }

  SaverStats& Stats() { return stats_; }

 private:
  X11HostWindow& host_;
  ResizingSurface& surface_;
  TrackedSurface& tracked_;
  SaverStats stats_;
};

}  // namespace

void RunHostedSaver(const HostRequest& request, const char* programPath) {
  std::string error;
  const std::unique_ptr<X11HostWindow> host =
      X11HostWindow::Open(request.kind == HostRequest::Kind::RootWindow, request.window, error);
  if (!host) Fail(error);

  // Qt draws off screen only: the window system is ours to talk to directly, so
  // Qt opens no connection, no window and no input devices of its own.
  static int qtArgc = 3;
  static char platformSwitch[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* qtArgv[] = {const_cast<char*>(programPath), platformSwitch, offscreen, nullptr};
  QGuiApplication application(qtArgc, qtArgv);
  RegisterJapaneseFont();

  const SurfaceFit fit = FitSurfaceToWindow(host->Width(), host->Height());
  ResizingSurface surface(fit.widthPx, fit.heightPx, 1.0);
  TrackedSurface tracked(surface);
  HostedView view(*host, surface, tracked);

  // The host decides when the saver ends; nothing here ever raises the flag.
  const StopFlag stopFlag;
  const auto serveHost = [&] {
    switch (host->ProcessPendingEvents([&](int w, int h) { view.Resized(w, h); }, [&] { view.Present(true); })) {
      case X11HostWindow::State::Fine:
        return;
      case X11HostWindow::State::WindowGone:
        EndProgram();
      case X11HostWindow::State::ConnectionLost:
        Fail("lost the connection to the X display");
    }
  };
  PacedEventPump pump(
      stopFlag,
      [&] {
        // Replies read meanwhile may have queued events without waking the notifier.
        serveHost();
        view.Present();
      },
      [&] { return tracked.DrawCount(); });
  QSocketNotifier hostEvents(host->ConnectionFd(), QSocketNotifier::Read);
  QObject::connect(&hostEvents, &QSocketNotifier::activated, &hostEvents, [&] { serveHost(); });
  TerminationSignals signals([&](int) {
    view.Stats().ReportEnd();
    EndProgram();
  });

  SeededRandomSource rng(ClockSeed());
  MatchCycle cycle(tracked, rng, pump, stopFlag);
  cycle.PrepareMatch();
  view.Present(true);
  cycle.RunMatchCycle();
  std::abort();  // the cycle returns only on a stop, and nothing raises one
}
