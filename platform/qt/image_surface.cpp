#include "platform/qt/image_surface.h"

#include <QByteArray>
#include <QColor>
#include <QFontMetrics>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string>

#include "display/text_format.h"
#include "platform/qt/japanese_font.h"

namespace {

// Far enough off any screen to be clipped, near enough that the integer
// arithmetic of a rectangle cannot overflow (a histogram bar may be very tall).
constexpr float kFarOff = 1 << 24;
constexpr int kCellMargin = 1;

int ToPixel(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::floor(std::clamp(v, -kFarOff, kFarOff)));
}

QColor ToQColor(Colour c) { return QColor(c.red, c.green, c.blue); }

// The rectangle spanned by two corners, both included.
QRect Span(int x1, int y1, int x2, int y2) {
  return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
}

// How far the ideographs reach above the baseline: the face's em box (its
// typographic ascender). The face's ascent is no use here: Noto CJK's (1.16 em)
// leaves room for accents, and a character cell that tall would push every glyph
// six pixels down across the grid line under its square.
int EmAscentPx(const QFont& font) {
  const QRawFont raw = QRawFont::fromFont(font);
  const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
  if (os2.size() < 72 || raw.unitsPerEm() <= 0) return QFontMetrics(font).ascent();
  // sTypoAscender: a signed 16-bit big-endian value at byte 68 of the table.
  const auto typoAscender = static_cast<qint16>((static_cast<uchar>(os2[68]) << 8) | static_cast<uchar>(os2[69]));
  return qRound(typoAscender * raw.pixelSize() / raw.unitsPerEm());
}

// A screen that reports no sensible ratio is taken as an ordinary one.
qreal SaneRatio(qreal devicePixelRatio) {
  return devicePixelRatio > 0.0 && devicePixelRatio <= 16.0 ? devicePixelRatio : 1.0;
}

}  // namespace

ImageSurface::ImageSurface(int widthPx, int heightPx, qreal devicePixelRatio)
    : widthPx_(std::max(widthPx, 1)),
      heightPx_(std::max(heightPx, 1)),
      image_(static_cast<int>(std::ceil(widthPx_ * SaneRatio(devicePixelRatio))),
             static_cast<int>(std::ceil(heightPx_ * SaneRatio(devicePixelRatio))), QImage::Format_RGB32),
      drawingColour_(Qt::white) {
  image_.setDevicePixelRatio(SaneRatio(devicePixelRatio));
  image_.fill(Qt::black);
  const QString family = RegisterJapaneseFont();
  if (!family.isEmpty()) font_.setFamily(family);
  painter_.begin(&image_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  SetFontSize(12.0f);
}

ImageSurface::~ImageSurface() { painter_.end(); }

void ImageSurface::ClearSurface() {
  painter_.fillRect(QRect(0, 0, widthPx_, heightPx_), Qt::black);
  textX_ = 0.0f;
  textY_ = 0.0f;
}

void ImageSurface::SetDrawingColour(Colour colour) { drawingColour_ = ToQColor(colour); }

void ImageSurface::SetFontSize(float points) {
  // Points at 96 dots per inch whatever the screen reports, in whole pixels as the
  // font engine would round them anyway; the painter scales to device pixels.
  font_.setPixelSize(std::max(1, qRound(points * 96.0 / 72.0)));
  painter_.setFont(font_);
  // The character cell is the em box with a one-pixel margin at its top and
  // left, as the old bitmap faces had: the strokes of a glyph printed at a
  // square's text position then stay inside the square's erase box.
  baseline_ = kCellMargin + EmAscentPx(font_);
  lineSpacing_ = QFontMetrics(font_).lineSpacing();
  ascent_ = QFontMetrics(font_).ascent();
  laidOut_.clear();
}

void ImageSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  painter_.fillRect(Span(ToPixel(x1), ToPixel(y1), ToPixel(x2), ToPixel(y2)), ToQColor(colour));
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, drawingColour_); }

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
  Line(x1, y1, x2, y2, ToQColor(colour));
}

void ImageSurface::Line(float x1, float y1, float x2, float y2, const QColor& colour) {
  const int px1 = ToPixel(x1);
  const int py1 = ToPixel(y1);
  const int px2 = ToPixel(x2);
  const int py2 = ToPixel(y2);
  // A line stops one pixel short of its second end, so a line whose ends meet
  // paints nothing: the histogram's empty lengths leave the axis its colour, and
  // a bar of n games is exactly 4n pixels.
  if (px1 == px2 && py1 == py2) return;
  // Every line the display draws is upright or level: a one-pixel-wide box is
  // exact on any pixel ratio and cheaper than a pen.
  if (px1 == px2) {
    painter_.fillRect(Span(px1, py1, px2, py2 > py1 ? py2 - 1 : py2 + 1), colour);
    return;
  }
  if (py1 == py2) {
    painter_.fillRect(Span(px1, py1, px2 > px1 ? px2 - 1 : px2 + 1, py2), colour);
    return;
  }
  painter_.setPen(QPen(colour, 1.0));
  painter_.drawLine(px1, py1, px2, py2);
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
      painter_.drawText(QPoint(x + kCellMargin, y + baseline_), characters);
    } else {
      auto found = laidOut_.find(text);
      if (found == laidOut_.end()) {
        QStaticText laid(characters);
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), font_);
        found = laidOut_.emplace(text, std::move(laid)).first;
      }
      painter_.drawStaticText(QPoint(x + kCellMargin, y + baseline_ - ascent_), found->second);
    }
  }
  textX_ = 0.0f;
  textY_ += static_cast<float>(lineSpacing_);
}
