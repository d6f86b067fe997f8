#pragma once

#include <memory>
#include <optional>

#include <QImage>
#include <QtGlobal>

#include "display/drawing_surface.h"

class ImageSurface;

// The image surface of a window whose size may change while the saver runs (a
// monitor resized or replaced, a host window resized). A new size is taken at
// the next clear: the match cycle clears only between games, so no game is drawn
// across two sizes, and the next game chooses its origin for the new size. The
// new image starts black and keeps the drawing colour and the font size, as a
// clear does.
class ResizingSurface final : public DrawingSurface {
 public:
  ResizingSurface(int widthPx, int heightPx, qreal devicePixelRatio);
  ~ResizingSurface() override;

  void RequestSize(int widthPx, int heightPx, qreal devicePixelRatio);
  const QImage& Image() const;

  void ClearSurface() override;
  void SetDrawingColour(Colour colour) override;
  void SetFontSize(float points) override;
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  void PlotPoint(float x, float y) override;
  void PrintItems(std::initializer_list<PrintItem> items) override;
  float ScreenWidthPx() const override;
  float ScreenHeightPx() const override;

 private:
  struct Size {
    int widthPx;
    int heightPx;
    qreal devicePixelRatio;
    bool operator==(const Size&) const = default;
  };

  Size size_;
  std::optional<Size> requested_;
  std::unique_ptr<ImageSurface> image_;
  std::optional<Colour> colour_;
  std::optional<float> fontPoints_;
};
