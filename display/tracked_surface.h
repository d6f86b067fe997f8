#pragma once

#include <cstdint>

#include "display/drawing_surface.h"
#include "display/pixel_geometry.h"

// Passes every drawing operation on and remembers a rectangle that covers what
// it may have changed, so a window repaints that part only: a move redraws
// the board, a small part of the screen, and copying the whole screen for each
// move would cost more than everything else the saver does. Text is bounded
// generously: a full em per character and two ems high.
class TrackedSurface final : public DrawingSurface {
 public:
  explicit TrackedSurface(DrawingSurface& inner) : inner_(inner) {}

  // What changed since the last call, in the surface's pixels, within the
  // surface; empty if nothing.
  PixelRect TakeChangedArea();
  // Everything painted since the last clear, in the surface's pixels, within
  // the surface; the rest of the picture is black. A whole repaint need not
  // read the picture beyond it: on a screen mostly black, that would only make
  // the memory of the black parts resident.
  PixelRect DrawnArea() const;
  // Grows with every operation that paints, so a pump can tell whether anything
  // was drawn between two of its calls.
  std::uint64_t DrawCount() const { return drawCount_; }

  void ClearSurface() override;
  void SetDrawingColour(Colour colour) override { inner_.SetDrawingColour(colour); }
  void SetFontSize(float points) override;
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  void PlotPoint(float x, float y) override;
  void PrintItems(std::initializer_list<PrintItem> items) override;
  float ScreenWidthPx() const override { return inner_.ScreenWidthPx(); }
  float ScreenHeightPx() const override { return inner_.ScreenHeightPx(); }

 private:
  void Mark(float x1, float y1, float x2, float y2, float margin);
  PixelRect WithinSurface(PixelRect area) const;

  DrawingSurface& inner_;
  PixelRect changed_;
  PixelRect drawn_;
  std::uint64_t drawCount_ = 0;
  float emPx_ = 16.0f;
  float textX_ = 0.0f;
  float textY_ = 0.0f;
  bool textPlaced_ = true;
};
