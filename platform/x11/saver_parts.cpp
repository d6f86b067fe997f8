#include "platform/x11/saver_parts.h"

#include <algorithm>
#include <cmath>

#include "display/pixel_rules.h"

SurfaceSize SurfaceForWindow(int deviceWidth, int deviceHeight, double scale) {
  scale = SanePixelRatio(scale);
  const auto px = [scale](int device) { return std::max(1, static_cast<int>(std::floor(device / scale))); };
  return {px(deviceWidth), px(deviceHeight), scale};
}

SaverParts::SaverParts(SaverDesktop& desktop, GlyphSource& glyphs, SurfaceSize size, std::function<void()> showChanged,
                       const PumpMaker& makePump, Pacing pacing)
    : surface(glyphs, size.widthPx, size.heightPx, size.scale),
      tracked(surface),
      pump(makePump(stopFlag, std::move(showChanged), [this] { return tracked.DrawCount(); })),
      session(desktop, tracked, *pump, stopFlag, pacing) {}
