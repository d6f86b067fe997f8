#include "shell/saver_parts.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "display/pixel_rules.h"
#include "engine/random_source.h"

SurfaceSize SurfaceForWindow(int deviceWidth, int deviceHeight, double scale) {
  scale = SanePixelRatio(scale);
  const auto px = [scale](int device) { return std::max(1, static_cast<int>(std::floor(device / scale))); };
  return {px(deviceWidth), px(deviceHeight), scale};
}

SaverParts::SaverParts(SaverDesktop& desktop, GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged,
                       const PumpMaker& makePump, Pacing pacing)
    : SaverParts(glyphs, size, std::move(showChanged), makePump, pacing) {
  session.emplace(desktop, tracked, *pump, stopFlag, pacing);
}

SaverParts::SaverParts(GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged,
                       const PumpMaker& makePump, Pacing pacing)
    : surface(glyphs, size.widthPx, size.heightPx, size.scale),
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
