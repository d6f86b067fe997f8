#pragma once

#include <cstdint>

#include "display/pixel_geometry.h"

// How every front end's surface turns the display's real coordinates into
// whole pixels, so that all of them paint the same picture:
//   1. a coordinate is rounded down (every element of a game moves alike; a
//      coordinate that is no number counts as 0), and clamped far off screen,
//      where it is clipped, but near enough that a rectangle scaled to the
//      device cannot overflow an int (a histogram bar may be very tall);
//   2. a box includes its far edges;
//   3. a line stops one pixel short of its second end, so a line of no length
//      paints nothing: the histogram's empty lengths leave the axis its colour,
//      and a bar of n games is exactly 4n pixels;
//   4. text is set at its size in points taken at 96 dots per inch, in whole
//      pixels, in a character cell that is the face's em box with a one-pixel
//      margin at its top and left, so a glyph printed at a square's text
//      position stays inside the square's erase box.

inline constexpr float kFarOffPx = 1 << 24;
inline constexpr int kCellMarginPx = 1;
// Device pixels per surface pixel beyond which a screen's report is not believed.
inline constexpr double kLargestPixelRatio = 16.0;

int ToPixel(float v);

// The pixels a box with these opposite corners paints.
PixelRect BoxPixels(float x1, float y1, float x2, float y2);

// What a line paints. The display draws only upright and level lines; those are
// one-pixel-wide boxes, exact at any pixel ratio.
struct LinePixels {
  enum class Shape : std::uint8_t { Nothing, Box, Slanted };
  Shape shape = Shape::Nothing;
  PixelRect box;                       // for Box
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // for Slanted: the ends, rounded
};
LinePixels LineToPixels(float x1, float y1, float x2, float y2);

// The em of text of this size, in whole pixels, at least one.
int FontPixelSize(float points);

// The em box's height above the baseline, from the face's typographic ascender
// (OS/2 sTypoAscender) in font units. The face's own ascent is no use: Noto
// CJK's (1.16 em) leaves room for accents, and a cell that tall would push every
// glyph six pixels down across the grid line under its square.
int EmAscentPixels(int emPx, std::int16_t typoAscender, int unitsPerEm);

// A device pixel ratio as a surface takes it: one that makes no sense is 1.
double SanePixelRatio(double ratio);
