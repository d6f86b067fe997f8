#include "display/game_choices.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kLayoutWidth = kLayoutWidthPx;
constexpr double kLayoutHeight = kLayoutHeightPx;
// A sliver of a window would ask for an absurdly long surface; past this many
// layout regions the picture keeps its size and the rest of the window stays black.
constexpr long kMostRegionsAcross = 8;

}  // namespace

Colour ChooseGameColour(DrawingSurface& surface, RandomSource& rng) {
  // Formed in double so that a draw just under 1 still gives 254, never 255.
  const double r = rng.Next();
  const auto blue = static_cast<std::uint8_t>(100 + static_cast<int>(std::floor(155.0 * r)));
  const Colour colour{255, 255, blue};
  surface.SetDrawingColour(colour);
  return colour;
}

LayoutOrigin ChooseLayoutOrigin(const DrawingSurface& surface, RandomSource& rng) {
  const double r1 = rng.Next();
  const float x = static_cast<float>(r1 * (static_cast<double>(surface.ScreenWidthPx()) - kLayoutWidth));
  const double r2 = rng.Next();
  const float y = static_cast<float>(r2 * (static_cast<double>(surface.ScreenHeightPx()) - kLayoutHeight));
  return {x, y};
}

SurfaceSize FitSurfaceToWindow(int windowWidthPx, int windowHeightPx) {
  const long w = std::max(windowWidthPx, 1);
  const long h = std::max(windowHeightPx, 1);
  if (w >= kLayoutWidthPx && h >= kLayoutHeightPx) return {static_cast<int>(w), static_cast<int>(h), 1.0};
  // Whichever side is shorter in proportion sets the scale; the other side of the
  // surface grows to keep the window's shape. Integer products, so the side that
  // sets the scale is exactly the region's.
  if (w * kLayoutHeightPx <= h * kLayoutWidthPx) {
    const long height = std::min(h * kLayoutWidthPx / w, kMostRegionsAcross * kLayoutHeightPx);
    return {kLayoutWidthPx, static_cast<int>(height), static_cast<double>(w) / kLayoutWidthPx};
  }
  const long width = std::min(w * kLayoutHeightPx / h, kMostRegionsAcross * kLayoutWidthPx);
  return {static_cast<int>(width), kLayoutHeightPx, static_cast<double>(h) / kLayoutHeightPx};
}
