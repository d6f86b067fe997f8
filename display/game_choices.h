#pragma once

#include "display/drawing_surface.h"
#include "display/pixel_geometry.h"
#include "engine/random_source.h"

// The point every element of a game is placed from. It is never rounded, so all
// elements of one game share the same fraction of a pixel.
struct LayoutOrigin {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const LayoutOrigin&) const = default;
};

// The region every game's fixed elements lie in, from the origin.
inline constexpr int kLayoutWidthPx = 700;
inline constexpr int kLayoutHeightPx = 550;

// How a surface fits a window that may be smaller than the layout region, such
// as a settings program's preview: the surface is made large enough for the
// whole region, with the window's proportions, and shown scaled down by scale.
// A window at least as large as the region gets a surface of its own size at
// scale 1, so on a full screen nothing changes.
SurfaceSize FitSurfaceToWindow(int windowWidthPx, int windowHeightPx);

// One draw: a pale yellow, RGB(255, 255, 100 to 254). Also makes it the drawing
// colour.
Colour ChooseGameColour(DrawingSurface& surface, RandomSource& rng);

// Two draws, x then y: the origin of a 700 x 550 region that lies on the screen
// when the screen is at least that large; on a smaller screen the origin goes
// negative and the surface clips what falls off.
LayoutOrigin ChooseLayoutOrigin(const DrawingSurface& surface, RandomSource& rng);
