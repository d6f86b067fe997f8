#include "shell/dialog_look.h"

#include "display/pixel_rules.h"
#include "display/pixel_surface.h"

namespace dialog_look {

namespace {

PixelRect Inset(const PixelRect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

void Fill(PixelSurface& surface, const PixelRect& r, Colour colour) {
  if (r.IsEmpty()) return;
  surface.FillBox(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - 1),
                  static_cast<float>(r.bottom - 1), colour);
}

// The device pixels `rings` strokes in from the rectangle's scaled edges. A
// button's edges are rings one stroke thick laid from its outside in, so that
// at a density like 1.25 all four sides of every ring are equally thick, as
// one-pixel boxes scaled edge by edge would not be.
PixelRect DeviceInset(const PixelSurface& surface, const PixelRect& r, int rings) {
  const int by = rings * surface.StrokeWidth();
  const PixelRect d = surface.ToDevice(r);
  return {d.left + by, d.top + by, d.right - by, d.bottom - by};
}

// Top and left first, then bottom and right over their far ends, so the corner
// at the top right and the one at the bottom left are in shadow, as desktops
// draw an edge.
void Edge(PixelSurface& surface, const PixelRect& r, int ring, Colour topLeft, Colour bottomRight) {
  const PixelRect d = DeviceInset(surface, r, ring);
  if (d.IsEmpty()) return;
  const int w = surface.StrokeWidth();
  surface.FillDevice({d.left, d.top, d.right, d.top + w}, topLeft);
  surface.FillDevice({d.left, d.top, d.left + w, d.bottom}, topLeft);
  surface.FillDevice({d.left, d.bottom - w, d.right, d.bottom}, bottomRight);
  surface.FillDevice({d.right - w, d.top, d.right, d.bottom}, bottomRight);
}

void FillInside(PixelSurface& surface, const PixelRect& r, int rings, Colour colour) {
  const PixelRect d = DeviceInset(surface, r, rings);
  if (!d.IsEmpty()) surface.FillDevice(d, colour);
}

// Every other pixel along the rectangle's border, on the same checkerboard all
// round, as a focus rectangle is dotted. Points, not one-pixel boxes: a point
// has the same size on the device wherever it falls, a scaled box does not.
void DottedFrame(PixelSurface& surface, const PixelRect& r, Colour colour) {
  if (r.IsEmpty()) return;
  surface.SetDrawingColour(colour);
  const auto dot = [&](int x, int y) {
    if ((x + y) % 2 == 0) surface.PlotPoint(static_cast<float>(x), static_cast<float>(y));
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    dot(r.right - 1, y);
  }
}

// The surface starts a print where the last point was plotted, and paints that
// point; plotted in the colour already there, it leaves no dot.
void PrintAt(PixelSurface& surface, int x, int y, Colour under, std::string_view text) {
  surface.SetDrawingColour(under);
  surface.PlotPoint(static_cast<float>(x), static_cast<float>(y));
  surface.SetDrawingColour(kText);
  surface.PrintItems({text});
}

}  // namespace

void PaintFace(PixelSurface& surface, const PixelRect& area) { Fill(surface, area, kFace); }

void PaintLabel(PixelSurface& surface, const PixelRect& rect, std::string_view caption, Colour under) {
  PrintAt(surface, rect.left, rect.top, under, caption);
}

void PaintButton(PixelSurface& surface, const PixelRect& rect, std::string_view caption, ButtonState state) {
  int ring = 0;
  if (state.focused || state.pressed) {
    Edge(surface, rect, ring, kFocusMark, kFocusMark);
    ring = 1;
  }
  if (state.pressed) {
    Edge(surface, rect, ring, kShadow, kShadow);
    FillInside(surface, rect, ring + 1, kFace);
  } else {
    Edge(surface, rect, ring, kHighlight, kDarkShadow);
    Edge(surface, rect, ring + 1, kLight, kShadow);
    FillInside(surface, rect, ring + 2, kFace);
  }

  // The em box is centred, not the strokes: captions of one size then sit on
  // one baseline, whatever letters they hold.
  const int shift = state.pressed ? 1 : 0;
  const int x = rect.left + (rect.Width() - TextWidthPx(surface, caption)) / 2 - kCellMarginPx + shift;
  const int y = rect.top + (rect.Height() - FontPixelSize(kTextPoints)) / 2 - kCellMarginPx + shift;
  PrintAt(surface, x, y, kFace, caption);

  if (state.focused) DottedFrame(surface, Inset(rect, kFocusInset), kFocusMark);
}

int TextLineHeightPx() { return kCellMarginPx + FontPixelSize(kTextPoints); }

int TextWidthPx(PixelSurface& surface, std::string_view text) { return surface.TextWidthPx(text) - kCellMarginPx; }

}  // namespace dialog_look
