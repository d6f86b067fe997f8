#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <QtGlobal>

#include <string>
#include <unordered_map>

#include "display/drawing_surface.h"

// The drawing surface as an off-screen image the size of the screen, painted at
// the screen's device pixel ratio so that text stays sharp on dense screens; the
// window only copies it. Pixels follow the shared rules of display/pixel_rules.h;
// boxes, lines and points are painted without antialiasing, glyphs with it.
// Needs a QGuiApplication (for the font).
class ImageSurface final : public DrawingSurface {
 public:
  ImageSurface(int widthPx, int heightPx, qreal devicePixelRatio);
  ~ImageSurface() override;
  ImageSurface(const ImageSurface&) = delete;
  ImageSurface& operator=(const ImageSurface&) = delete;

  // Everything drawn so far; the painter stays open on it for speed.
  const QImage& Image() const { return image_; }

  void ClearSurface() override;
  void SetDrawingColour(Colour colour) override;
  void SetFontSize(float points) override;
  void FillBox(float x1, float y1, float x2, float y2, Colour colour) override;
  void DrawLine(float x1, float y1, float x2, float y2) override;
  void DrawLine(float x1, float y1, float x2, float y2, Colour colour) override;
  void PlotPoint(float x, float y) override;
  void PrintItems(std::initializer_list<PrintItem> items) override;
  float ScreenWidthPx() const override { return static_cast<float>(widthPx_); }
  float ScreenHeightPx() const override { return static_cast<float>(heightPx_); }

 private:
  void Line(float x1, float y1, float x2, float y2, const QColor& colour);
  // A new all-black image with the painter open on it.
  void StartBlackImage();

  int widthPx_;
  int heightPx_;
  qreal pixelRatio_;
  QImage image_;
  QPainter painter_;
  QFont font_;
  QColor drawingColour_;
  int baseline_ = 0;  // below the text position
  int ascent_ = 0;    // where a laid-out text puts its baseline below its top
  // Short texts laid out once, by their characters: a move prints the same few
  // dozen glyphs again and again, and laying them out anew cost more than
  // painting them. The program prints only so many short texts, so it stays small.
  std::unordered_map<std::string, QStaticText> laidOut_;
  int lineSpacing_ = 0;
  float textX_ = 0.0f;
  float textY_ = 0.0f;
};
