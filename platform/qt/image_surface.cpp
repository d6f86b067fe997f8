#include "platform/qt/image_surface.h"

#include <sys/mman.h>

#include <QByteArray>
#include <QColor>
#include <QFontMetrics>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "display/pixel_rules.h"
#include "display/text_format.h"
#include "platform/qt/japanese_font.h"

namespace {

QColor ToQColor(Colour c) { return QColor(c.red, c.green, c.blue); }

QRect ToQRect(const PixelRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// How far the ideographs reach above the baseline (see EmAscentPixels).
int EmAscentPx(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  if (os2.size() < 72 || raw.unitsPerEm() <= 0) return QFontMetrics(font).ascent();
  // sTypoAscender: a signed 16-bit big-endian value at byte 68 of the table.
  const auto typoAscender = static_cast<qint16>((static_cast<uchar>(os2[68]) << 8) | static_cast<uchar>(os2[69]));
  return EmAscentPixels(qRound(raw.pixelSize()), typoAscender, qRound(raw.unitsPerEm()));
}

// A black RGB32 image in fresh anonymous pages. The kernel gives a page memory
// only once something is drawn on it, so the black screen around the board, most
// of a full-screen image, costs none: a filled image kept all 8 MB of a
// 1920 x 1080 screen resident. Black is then 0x00000000, which shows as black
// everywhere an RGB32 image goes, since its top byte is never looked at.
QImage ZeroPageImage(int width, int height) {
  const auto bytesPerLine = static_cast<qsizetype>(width) * 4;
  const auto bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height);
  void* pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pixels == MAP_FAILED) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
  }
  // With transparent huge pages, one stroke would make 2 MB of black resident.
  madvise(pixels, bytes, MADV_NOHUGEPAGE);
  struct Mapping {
    void* address;
    std::size_t bytes;
  };
  return QImage(
      static_cast<uchar*>(pixels), width, height, bytesPerLine, QImage::Format_RGB32,
      [](void* info) {
        const auto* mapping = static_cast<Mapping*>(info);
        munmap(mapping->address, mapping->bytes);
        delete mapping;
      },
      new Mapping{pixels, bytes});
}

}  // namespace

ImageSurface::ImageSurface(int widthPx, int heightPx, qreal devicePixelRatio)
    : widthPx_(std::max(widthPx, 1)),
      heightPx_(std::max(heightPx, 1)),
      pixelRatio_(SanePixelRatio(devicePixelRatio)),
      drawingColour_(Qt::white) {
  const QString family = RegisterJapaneseFont();
  if (!family.isEmpty()) font_.setFamily(family);
  StartBlackImage();
  SetFontSize(12.0f);
}

void ImageSurface::StartBlackImage() {
  if (painter_.isActive()) painter_.end();
  image_ = ZeroPageImage(static_cast<int>(std::ceil(widthPx_ * pixelRatio_)),
                         static_cast<int>(std::ceil(heightPx_ * pixelRatio_)));
  image_.setDevicePixelRatio(pixelRatio_);
  painter_.begin(&image_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setFont(font_);
}

ImageSurface::~ImageSurface() { painter_.end(); }

void ImageSurface::ClearSurface() {
  // A fresh image rather than a fill, so that what the last game drew gives its
  // memory back and the new one takes only what it draws on.
  StartBlackImage();
  textX_ = 0.0f;
  textY_ = 0.0f;
}

void ImageSurface::SetDrawingColour(Colour colour) { drawingColour_ = ToQColor(colour); }

void ImageSurface::SetFontSize(float points) {
  // Points at 96 dots per inch whatever the screen reports, in whole pixels as the
  // font engine would round them anyway; the painter scales to device pixels.
  font_.setPixelSize(FontPixelSize(points));
  painter_.setFont(font_);
  // The character cell is the em box with a one-pixel margin at its top and
  // left, as the old bitmap faces had: the strokes of a glyph printed at a
  // square's text position then stay inside the square's erase box.
  baseline_ = kCellMarginPx + EmAscentPx(font_);
  lineSpacing_ = QFontMetrics(font_).lineSpacing();
  ascent_ = QFontMetrics(font_).ascent();
  laidOut_.clear();
}

void ImageSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  painter_.fillRect(ToQRect(BoxPixels(x1, y1, x2, y2)), ToQColor(colour));
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, drawingColour_); }

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
  Line(x1, y1, x2, y2, ToQColor(colour));
}

void ImageSurface::Line(float x1, float y1, float x2, float y2, const QColor& colour) {
  const LinePixels line = LineToPixels(x1, y1, x2, y2);
  switch (line.shape) {
    case LinePixels::Shape::Nothing:
      return;
    case LinePixels::Shape::Box:
      painter_.fillRect(ToQRect(line.box), colour);
      return;
    case LinePixels::Shape::Slanted:
      painter_.setPen(QPen(colour, 1.0));
      painter_.drawLine(line.x1, line.y1, line.x2, line.y2);
      return;
  }
}

void ImageSurface::PlotPoint(float x, float y) {
  painter_.fillRect(QRect(ToPixel(x), ToPixel(y), 1, 1), drawingColour_);
  textX_ = x;
  textY_ = y;
}

void ImageSurface::PrintItems(std::initializer_list<PrintItem> items) {
  const std::string text = FormatPrintItems(items);
  const int x = ToPixel(textX_);
  const int y = ToPixel(textY_);
  if (!text.empty()) {
    painter_.setPen(drawingColour_);
    // Only the glyphs are painted: the text leaves the background alone. A piece
    // glyph or a side's name comes back on every move and is laid out once; a
    // move number or a move text seldom repeats, and laying it out for keeps
    // would cost more than drawing it directly.
    constexpr std::size_t kLongestKeptBytes = 6;  // two Japanese characters
    const QString characters = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (text.size() > kLongestKeptBytes) {
      painter_.drawText(QPoint(x + kCellMarginPx, y + baseline_), characters);
    } else {
      auto found = laidOut_.find(text);
      if (found == laidOut_.end()) {
        QStaticText laid(characters);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font_);
        found = laidOut_.emplace(text, std::move(laid)).first;
      }
      painter_.drawStaticText(QPoint(x + kCellMarginPx, y + baseline_ - ascent_), found->second);
    }
  }
  textX_ = 0.0f;
  textY_ += static_cast<float>(lineSpacing_);
}
