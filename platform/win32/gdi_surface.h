#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "display/drawing_surface.h"
#include "display/tracked_surface.h"

// The drawing surface as a DIB section the size of the screen, painted with GDI
// through a memory DC at the monitor's dots per inch, so that text stays sharp
// on dense screens; the window only copies it. Pixels follow the shared rules of
// display/pixel_rules.h, scaled to the device; text is the built-in Japanese
// font, antialiased, only the strokes painted.
//
// A new size (a monitor resized or replaced) is taken at the next clear: the
// match cycle clears only between games, so no game is drawn across two sizes.
class GdiSurface final : public DrawingSurface {
 public:
  // Width and height in 96-dpi pixels; scale is device pixels per such pixel.
  GdiSurface(int widthPx, int heightPx, double scale);
  ~GdiSurface() override;
  GdiSurface(const GdiSurface&) = delete;
  GdiSurface& operator=(const GdiSurface&) = delete;

  void RequestSize(int widthPx, int heightPx, double scale);

  // Copies the device pixels of area (in the same device pixels) onto target;
  // whatever of it the surface does not cover is painted black.
  void CopyTo(HDC target, const RECT& area) const;
  // Device pixels, for tests and for turning a changed area into a window's.
  int DeviceWidth() const { return deviceWidth_; }
  int DeviceHeight() const { return deviceHeight_; }
  double Scale() const { return scale_; }
  Colour PixelAt(int deviceX, int deviceY) const;

  void ClearSurface() override;
  void SetDrawingColour(Colour colour) override { drawingColour_ = colour; }
  void SetFontSize(float points) override;
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  void PlotPoint(float x, float y) override;
  void PrintItems(std::initializer_list<PrintItem> items) override;
  float ScreenWidthPx() const override { return static_cast<float>(widthPx_); }
  float ScreenHeightPx() const override { return static_cast<float>(heightPx_); }

 private:
  struct Size {
    int widthPx;
    int heightPx;
    double scale;
    bool operator==(const Size&) const = default;
  };

  void Allocate(const Size& size);
  void Release();
  void MakeFont();
  int ToDevice(int px) const;
  void FillPixels(const PixelRect& area, Colour colour);
  void Line(float x1, float y1, float x2, float y2, Colour colour);

  int widthPx_ = 1;
  int heightPx_ = 1;
  double scale_ = 1.0;
  int deviceWidth_ = 1;
  int deviceHeight_ = 1;
  std::optional<Size> requested_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ firstBitmap_ = nullptr;
  HGDIOBJ firstFont_ = nullptr;
  HFONT font_ = nullptr;
  const std::uint32_t* bits_ = nullptr;
  Colour drawingColour_{255, 255, 255};
  float fontPoints_ = 12.0f;
  int baseline_ = 0;  // below the text position, in 96-dpi pixels
  int lineSpacing_ = 0;
  float textX_ = 0.0f;
  float textY_ = 0.0f;
};
