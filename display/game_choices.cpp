#include "display/game_choices.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kLayoutWidth = 700.0;
constexpr double kLayoutHeight = 550.0;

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
