#include "platform/qt/resizing_surface.h"

#include "platform/qt/image_surface.h"

ResizingSurface::ResizingSurface(int widthPx, int heightPx, qreal devicePixelRatio)
    : size_{widthPx, heightPx, devicePixelRatio},
      image_(std::make_unique<ImageSurface>(widthPx, heightPx, devicePixelRatio)) {}

ResizingSurface::~ResizingSurface() = default;

void ResizingSurface::RequestSize(int widthPx, int heightPx, qreal devicePixelRatio) {
  const Size wanted{widthPx, heightPx, devicePixelRatio};
  if (wanted == size_) {
    requested_.reset();
  } else {
    requested_ = wanted;
  }
}

const QImage& ResizingSurface::Image() const { return image_->Image(); }

void ResizingSurface::ClearSurface() {
  if (!requested_) {
    image_->ClearSurface();
    return;
  }
  size_ = *requested_;
  requested_.reset();
  // The old image goes first: two screen-sized images at once would double the
  // saver's largest allocation for nothing.
  image_.reset();
  image_ = std::make_unique<ImageSurface>(size_.widthPx, size_.heightPx, size_.devicePixelRatio);
  if (colour_) image_->SetDrawingColour(*colour_);
  if (fontPoints_) image_->SetFontSize(*fontPoints_);
}

void ResizingSurface::SetDrawingColour(Colour colour) {
  colour_ = colour;
  image_->SetDrawingColour(colour);
}

void ResizingSurface::SetFontSize(float points) {
  fontPoints_ = points;
  image_->SetFontSize(points);
}

void ResizingSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  image_->FillBox(x1, y1, x2, y2, colour);
}

void ResizingSurface::DrawLine(float x1, float y1, float x2, float y2) { image_->DrawLine(x1, y1, x2, y2); }

void ResizingSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
  image_->DrawLine(x1, y1, x2, y2, colour);
}

void ResizingSurface::PlotPoint(float x, float y) { image_->PlotPoint(x, y); }

void ResizingSurface::PrintItems(std::initializer_list<PrintItem> items) { image_->PrintItems(items); }

float ResizingSurface::ScreenWidthPx() const { return image_->ScreenWidthPx(); }

float ResizingSurface::ScreenHeightPx() const { return image_->ScreenHeightPx(); }
