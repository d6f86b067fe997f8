#include "platform/x11/hosted_saver.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/game_choices.h"
#include "display/match_cycle.h"
#include "display/pixel_surface.h"
#include "display/tracked_surface.h"
#include "engine/random_source.h"
#include "platform/fonts/freetype_glyphs.h"
#include "platform/posix/end_program.h"
#include "platform/posix/termination_signals.h"
#include "platform/x11/event_pump.h"
#include "platform/x11/preview_picture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_host_window.h"
#include "platform/x11/x11_picture.h"
#include "shell/saver_stats.h"

namespace {

// Shows the match's surface in the host window: at its own size when the window
// is large enough, otherwise shrunk as a whole, keeping its proportions;
// whatever of the window the picture leaves uncovered is black.
class HostedView {
 public:
  HostedView(X11Connection& connection, X11HostWindow& host, PixelSurface& surface, TrackedSurface& tracked)
      : host_(host),
        surface_(surface),
        tracked_(tracked),
        preview_(PreviewPicture::ForWindow(connection.Get(), host.Picture().Window())) {}

  void Resized() {
    const SurfaceFit fit = FitSurfaceToWindow(host_.Width(), host_.Height());
    surface_.RequestSize(fit.widthPx, fit.heightPx);
    // The game under way keeps its picture until it ends; until then it is shown
    // fitted to the new size, never left as whatever the window held.
    Present(true);
  }

  void Present(bool whole = false) {
    const PixelRect changed = tracked_.TakeChangedArea();
    if (changed.IsEmpty() && !whole) return;
    const int width = surface_.DeviceWidth();
    const int height = surface_.DeviceHeight();
    const double scale =
        std::min({1.0, static_cast<double>(host_.Width()) / width, static_cast<double>(host_.Height()) / height});
    PixelRect shown{0, 0, width, height};
    X11Picture& picture = host_.Picture();
    if (scale >= 1.0) {
      const PixelRect drawn = surface_.ToDevice(tracked_.DrawnArea());
      picture.ShowArea(surface_, whole ? shown : surface_.ToDevice(changed), drawn);
    } else if (preview_ && surface_.Pixels() != nullptr) {
      shown.right = std::max(1, static_cast<int>(std::floor(width * scale)));
      shown.bottom = std::max(1, static_cast<int>(std::floor(height * scale)));
      preview_->Put(ShrinkPicture(surface_.Pixels(), width, height, shown.right, shown.bottom), shown.right,
                    shown.bottom);
    }
    if (whole) {
      // Right of and below the picture.
      picture.FillBlack({shown.right, 0, host_.Width(), host_.Height()});
      picture.FillBlack({0, shown.bottom, shown.right, host_.Height()});
    }
    picture.Flush();
    stats_.FramePosted();
    stats_.FrameShown();
  }

  SaverStats& Stats() { return stats_; }

 private:
  X11HostWindow& host_;
  PixelSurface& surface_;
  TrackedSurface& tracked_;
  std::unique_ptr<PreviewPicture> preview_;
  SaverStats stats_;
};

}  // namespace

void RunHostedSaver(const HostRequest& request) {
  std::string error;
  const std::unique_ptr<X11Connection> connection = X11Connection::Open(error);
  if (!connection) EndWithMessage(error, 1);
  FlushBeforeEnd([c = connection->Get()] { xcb_flush(c); });
  const std::unique_ptr<X11HostWindow> host =
      X11HostWindow::Open(*connection, request.kind == HostRequest::Kind::RootWindow, request.window, error);
  if (!host) EndWithMessage(error, 1);

  FreeTypeGlyphs glyphs;
  const SurfaceFit fit = FitSurfaceToWindow(host->Width(), host->Height());
  PixelSurface surface(glyphs, fit.widthPx, fit.heightPx);
  TrackedSurface tracked(surface);
  HostedView view(*connection, *host, surface, tracked);

  bool exposed = false;
  X11Events events(*connection, [&](const xcb_generic_event_t& event) {
    switch (host->Handle(event)) {
      case X11HostWindow::Change::None:
        return;
      case X11HostWindow::Change::Resized:
        view.Resized();
        return;
      case X11HostWindow::Change::Exposed:
        exposed = true;
        return;
      case X11HostWindow::Change::Gone:
        EndProgram();
    }
  });
  // One repaint answers a whole run of exposures.
  events.AfterEachDispatch([&] {
    if (std::exchange(exposed, false)) view.Present(true);
  });

  // The host decides when the saver ends; nothing here ever raises the flag.
  const StopFlag stopFlag;
  X11EventPump pump(
      stopFlag, events, [&] { view.Present(); }, [&] { return tracked.DrawCount(); });
  TerminationSignals signals([&](int) {
    view.Stats().ReportEnd();
    EndProgram();
  });
  events.WatchSignals(&signals);

  SeededRandomSource rng(ClockSeed());
  MatchCycle cycle(tracked, rng, pump, stopFlag);
  cycle.PrepareMatch();
  view.Present(true);
  cycle.RunMatchCycle();
  std::abort();  // the cycle returns only on a stop, and nothing raises one
}
