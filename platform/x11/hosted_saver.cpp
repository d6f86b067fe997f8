#include "platform/x11/hosted_saver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/game_choices.h"
#include "display/pixel_surface.h"
#include "display/tracked_surface.h"
#include "platform/fonts/freetype_glyphs.h"
#include "platform/posix/end_program.h"
#include "platform/posix/termination_signals.h"
#include "platform/x11/event_pump.h"
#include "platform/x11/shrink_picture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_host_window.h"
#include "platform/x11/x11_picture.h"
#include "shell/saver_parts.h"
#include "shell/saver_stats.h"

namespace {

// Shows the match's surface in the host window: at its own size when the window
// is large enough, otherwise shrunk as a whole, keeping its proportions;
// whatever of the window the picture leaves uncovered is black.
class HostedView {
 public:
  HostedView(X11HostWindow& host, PixelSurface& surface, TrackedSurface& tracked, SaverStats& stats)
      : host_(host), surface_(surface), tracked_(tracked), stats_(stats) {
    surface_.KeepChanges();
  }

  void Resized() {
    surface_.RequestSize(FitSurfaceToWindow(host_.Width(), host_.Height()));
    // The game under way keeps its picture until it ends; until then it is shown
    // fitted to the new size, never left as whatever the window held.
    Present(true);
  }

  void Present(bool whole = false) {
    // A repaint that changed no pixel sends nothing.
    const std::vector<PixelRect>& changes = surface_.TakeChanges();
    if (changes.empty() && !whole) return;
    const int width = surface_.DeviceWidth();
    const int height = surface_.DeviceHeight();
    const double scale =
        std::min({1.0, static_cast<double>(host_.Width()) / width, static_cast<double>(host_.Height()) / height});
    PixelRect shown{0, 0, width, height};
    X11Picture& picture = host_.Picture();
    if (scale >= 1.0) {
      const PixelRect drawn = surface_.ToDevice(tracked_.DrawnArea());
      if (whole) {
        picture.ShowArea(surface_, shown, drawn);
      } else {
        picture.ShowAreas(surface_, changes, drawn);
      }
    } else if (surface_.Pixels() != nullptr) {
      shown.right = std::max(1, static_cast<int>(std::floor(width * scale)));
      shown.bottom = std::max(1, static_cast<int>(std::floor(height * scale)));
      const std::vector<std::uint32_t> shrunk =
          ShrinkPicture(surface_.Pixels(), width, height, shown.right, shown.bottom);
      picture.ShowPixels(shrunk.data(), shown.right, shown.bottom, shown);
    }
    if (whole) {
      // Right of and below the picture.
      picture.FillBlack({shown.right, 0, host_.Width(), host_.Height()});
      picture.FillBlack({0, shown.bottom, shown.right, host_.Height()});
    }
    picture.Flush();
    stats_.PictureSize(width, height);
    stats_.FramePosted();
    stats_.FrameShown();
  }

 private:
  X11HostWindow& host_;
  PixelSurface& surface_;
  TrackedSurface& tracked_;
  SaverStats& stats_;
};

}  // namespace

void RunHostedSaver(const HostRequest& request) {
  std::string error;
  const std::unique_ptr<X11Connection> connection = X11Connection::Open(error);
  if (!connection) EndWithMessage(error, 1);
  FlushBeforeEnd([&x = *connection] { x.Flush(); });
  const std::unique_ptr<X11HostWindow> host =
      X11HostWindow::Open(*connection, request.kind == HostRequest::Kind::RootWindow, request.window, error);
  if (!host) EndWithMessage(error, 1);

  FreeTypeGlyphs glyphs;
  // Made right after the parts it shows; until then events only set the flags.
  std::optional<HostedView> view;
  bool exposed = false;
  bool resized = false;
  X11Events events(*connection, [&](const xcb_generic_event_t& event) {
    switch (host->Handle(event)) {
      case X11HostWindow::Change::None:
        return;
      case X11HostWindow::Change::Resized:
        resized = true;
        return;
      case X11HostWindow::Change::Exposed:
        exposed = true;
        return;
      case X11HostWindow::Change::Gone:
        std::fprintf(stderr, "velmoraq: the window %s went away\n", HexId(host->Picture().Window()).c_str());
        EndProgram();
    }
  });
  // The first game takes the size the window has when it starts, so a window
  // that a toolkit lays out after starting the saver in it (born 1x1, grown a
  // moment later) gets a picture of its laid-out size: resizes that came
  // already count, and a window of one pixel is waited for. A game under way
  // keeps its size, and a resize shows it fitted (below).
  events.DispatchPending();
  while (!host->CanShowPicture()) events.Wait(std::nullopt);
  resized = exposed = false;
  // One repaint answers a whole run of exposures and resizes, at the newest
  // size: a preview dragged on a slow machine sends resizes faster than the
  // picture can be drawn for each.
  events.AfterEachDispatch([&] {
    const bool wasResized = std::exchange(resized, false);
    if (std::exchange(exposed, false) && !wasResized) view->Present(true);
    if (wasResized) view->Resized();
  });

  SaverParts parts(
      glyphs, FitSurfaceToWindow(host->Width(), host->Height()), [&] { view->Present(); },
      [&](const StopFlag& stopFlag, std::function<void()> beforeDispatch, std::function<std::uint64_t()> drawingCount) {
        return std::make_unique<X11EventPump>(stopFlag, events, std::move(beforeDispatch), std::move(drawingCount));
      });
  view.emplace(*host, parts.surface, parts.tracked, parts.stats);
  // Until now a signal ended the program at once; from here on the frames
  // shown are reported first.
  if (TerminationSignals* signals = TerminationSignals::Current()) {
    signals->Serve([&](int) {
      parts.stats.ReportEnd();
      EndProgram();
    });
  }

  // The host decides when the saver ends; nothing here ever raises the flag.
  parts.PlayWithoutSession([&] { view->Present(true); });
  std::abort();  // the cycle returns only on a stop, and nothing raises one
}
