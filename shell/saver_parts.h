#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "display/glyph_source.h"
#include "display/match_cycle.h"
#include "display/paced_pump.h"
#include "display/pixel_surface.h"
#include "display/tracked_surface.h"
#include "shell/saver_desktop.h"
#include "shell/saver_session.h"
#include "shell/saver_stats.h"

// The surface for a window of this many device pixels. Rounded down, so the
// surface never reaches past the window: a board placed to fit the surface
// fits the window. Where the window would hold the whole 700 x 550 picture at
// a lower density but not at this one, the density is lowered just enough,
// never below 1.
SurfaceSize SurfaceForWindow(int deviceWidth, int deviceHeight, double scale);

// The saver's drawing and pacing, wired in this one place for every front end:
// the saver window on X11, on Wayland and on Windows, and the match in a host's
// window. The match draws on the pixel surface; the tracked surface remembers
// where; before each of its dispatches the pump runs showChanged, which puts
// that part on the screen, and it paces the cycle; the session, where there is
// one, runs the saver window's handlers on top. Nothing here knows the window
// system: the front end makes the pump, shows the pixels and counts the frames
// it shows.
class SaverParts {
 public:
  using PumpMaker = std::function<std::unique_ptr<PacedPump>(
      const StopFlag& stopFlag, std::function<void()> beforeDispatch, std::function<std::uint64_t()> drawingCount)>;

  // The saver window: the session's Form_Load plays the match.
  SaverParts(SaverDesktop& desktop, GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged,
             const PumpMaker& makePump, Pacing pacing = {});
  // A match in a window that another program owns: no session, no handlers,
  // and PlayWithoutSession plays it.
  SaverParts(GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged, const PumpMaker& makePump,
             Pacing pacing = {});
  SaverParts(const SaverParts&) = delete;
  SaverParts& operator=(const SaverParts&) = delete;

  // Prepares a match and plays it until the stop flag is raised, which only a
  // test does: a host ends the process from inside the pump instead. prepared
  // runs between the two, so the window gets its first picture before the
  // first game.
  void PlayWithoutSession(const std::function<void()>& prepared);

  StopFlag stopFlag;
  PixelSurface surface;
  TrackedSurface tracked;
  SaverStats stats;
  std::unique_ptr<PacedPump> pump;
  std::optional<SaverSession> session;

 private:
  Pacing pacing_;
};
