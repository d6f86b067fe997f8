#pragma once

#include "display/drawing_surface.h"
#include "engine/random_source.h"

// The point every element of a game is placed from. It is never rounded, so all
// elements of one game share the same fraction of a pixel.
struct LayoutOrigin {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const LayoutOrigin&) const = default;
};

// One draw: a pale yellow, RGB(255, 255, 100 to 254). Also makes it the drawing
// colour.
Colour ChooseGameColour(DrawingSurface& surface, RandomSource& rng);

// Two draws, x then y: the origin of a 700 x 550 region that lies on the screen
// when the screen is at least that large; on a smaller screen the origin goes
// negative and the surface clips what falls off.
LayoutOrigin ChooseLayoutOrigin(const DrawingSurface& surface, RandomSource& rng);
