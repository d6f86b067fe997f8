#include "shell/saver_parts.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "display/game_choices.h"
#include "display/pixel_rules.h"
#include "engine/random_source.h"

SurfaceSize SurfaceForWindow(int deviceWidth, int deviceHeight, double scale) {
  scale = SanePixelRatio(scale);
  const auto px = [](int device, double by) { return std::max(1, static_cast<int>(std::floor(device / by))); };
  // The density is ours to choose, so a window that holds the whole picture
  // in device pixels gets all of it, at a lower density if need be, rather
  // than losing its top rows to an origin above the window. A hair under the
  // exact fit, so that rounding never leaves the surface a pixel short of the
  // picture or the device picture a pixel past the window.
  if (px(deviceWidth, scale) < kLayoutWidthPx || px(deviceHeight, scale) < kLayoutHeightPx) {
    const double fit = std::min(static_cast<double>(deviceWidth) / kLayoutWidthPx,
                                static_cast<double>(deviceHeight) / kLayoutHeightPx) *
                       (1.0 - 1e-9);
    scale = std::max(1.0, std::min(scale, fit));
  }
  return {px(deviceWidth, scale), px(deviceHeight, scale), scale};
}

SaverParts::SaverParts(SaverDesktop& desktop, GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged,
                       const PumpMaker& makePump, Pacing pacing)
    : SaverParts(glyphs, size, std::move(showChanged), makePump, pacing) {
  session.emplace(desktop, tracked, *pump, stopFlag, pacing);
}

SaverParts::SaverParts(GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged,
                       const PumpMaker& makePump, Pacing pacing)
    : surface(glyphs, size),
      tracked(surface),
      pump(makePump(stopFlag, std::move(showChanged), [this] { return tracked.DrawCount(); })),
      pacing_(pacing) {}

void SaverParts::PlayWithoutSession(const std::function<void()>& prepared) {
  assert(!session);
  SeededRandomSource rng(ClockSeed());
  MatchCycle cycle(tracked, rng, *pump, stopFlag, pacing_);
  cycle.PrepareMatch();
  prepared();
  cycle.RunMatchCycle();
}
