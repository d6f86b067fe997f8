#include "display/pixel_surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "display/pixel_rules.h"
#include "display/text_format.h"

namespace {

std::uint32_t PackPixel(Colour c) {
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

// One channel of `under` moved towards `over` by coverage / 255, rounded.
std::uint32_t Mix(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
  return (under * (255 - coverage) + over * coverage + 127) / 255;
}

}  // namespace

PixelSurface::PixelSurface(GlyphSource& glyphs, const SurfaceSize& size) : glyphs_(glyphs), face_(glyphs.Metrics()) {
  Allocate(size);
  SetFontSize(fontPoints_);
}

void PixelSurface::RequestSize(const SurfaceSize& size) {
  const SurfaceSize wanted{std::max(size.widthPx, 1), std::max(size.heightPx, 1), SanePixelRatio(size.scale)};
  if (wanted == SurfaceSize{widthPx_, heightPx_, scale_}) {
    requested_.reset();
  } else {
    requested_ = wanted;
  }
}

void PixelSurface::Allocate(const SurfaceSize& size) {
  widthPx_ = std::max(size.widthPx, 1);
  heightPx_ = std::max(size.heightPx, 1);
  const double scale = SanePixelRatio(size.scale);
  const bool rescaled = scale != scale_;
  scale_ = scale;
  deviceWidth_ = static_cast<int>(std::ceil(widthPx_ * scale_));
  deviceHeight_ = static_cast<int>(std::ceil(heightPx_ * scale_));
  // The old picture goes first: two screen-sized buffers at once would double
  // the saver's largest allocation for nothing.
  buffer_ = PixelBuffer();
  buffer_ = PixelBuffer(deviceWidth_, deviceHeight_);
  if (rescaled) SetFontSize(fontPoints_);
}

int PixelSurface::Device(int px) const { return static_cast<int>(std::lround(px * scale_)); }

int PixelSurface::StrokeWidth() const { return std::max(1, static_cast<int>(std::lround(scale_))); }

PixelRect PixelSurface::Stroke(const PixelRect& area) const {
  // Across a line, and both ways for a point, the start is placed like any
  // edge but the thickness is fixed: scaled edge by edge, a one-pixel stroke
  // at 1.25 would be one device pixel wide in three places of four and two in
  // the fourth, so a grid's lines would come out of two widths. Along a line
  // the ends are placed like a box's, so lines that meet still meet.
  const int w = StrokeWidth();
  const int left = Device(area.left);
  const int top = Device(area.top);
  const int right = area.Width() == 1 ? left + w : Device(area.right);
  const int bottom = area.Height() == 1 ? top + w : Device(area.bottom);
  return {std::clamp(left, 0, deviceWidth_), std::clamp(top, 0, deviceHeight_), std::clamp(right, 0, deviceWidth_),
          std::clamp(bottom, 0, deviceHeight_)};
}

PixelRect PixelSurface::ToDevice(const PixelRect& area) const {
  // Device edges are rounded the same way for every box, so boxes that touch in
  // 96-dpi pixels touch on the device too, with no seam and no overlap.
  return {std::clamp(Device(area.left), 0, deviceWidth_), std::clamp(Device(area.top), 0, deviceHeight_),
          std::clamp(Device(area.right), 0, deviceWidth_), std::clamp(Device(area.bottom), 0, deviceHeight_)};
}

Colour PixelSurface::PixelAt(int deviceX, int deviceY) const {
  const std::uint32_t* pixels = buffer_.Pixels();
  if (pixels == nullptr || deviceX < 0 || deviceY < 0 || deviceX >= deviceWidth_ || deviceY >= deviceHeight_) {
    return kBlack;
  }
  const std::uint32_t pixel = pixels[static_cast<std::size_t>(deviceY) * deviceWidth_ + deviceX];
  return Colour{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                static_cast<std::uint8_t>(pixel)};
}

void PixelSurface::ClearSurface() {
  if (requested_) {
    const SurfaceSize size = *requested_;
    requested_.reset();
    Allocate(size);
  } else {
    buffer_.Clear();
  }
  textX_ = 0.0f;
  textY_ = 0.0f;
}

void PixelSurface::SetFontSize(float points) {
  fontPoints_ = points;
  // Points at 96 dots per inch whatever the screen reports, in whole pixels,
  // then scaled to the device, where the glyphs are rasterised at their own
  // size rather than stretched.
  const int emPx = FontPixelSize(points);
  emDevicePx_ = std::max(1, static_cast<int>(std::lround(emPx * scale_)));
  lineSpacing_ =
      face_.unitsPerEm > 0
          ? static_cast<int>(std::lround(static_cast<double>(face_.lineHeightUnits) * emPx / face_.unitsPerEm))
          : emPx;
  // The character cell is the em box with a one-pixel margin at its top and
  // left, as the old bitmap faces had: the strokes of a glyph printed at a
  // square's text position then stay inside the square's erase box.
  deviceAscent_ = EmAscentPixels(emDevicePx_, face_.typoAscender, face_.unitsPerEm);
  glyphCache_.clear();
}

void PixelSurface::Fill(const PixelRect& device, Colour colour) {
  std::uint32_t* pixels = buffer_.Pixels();
  if (pixels == nullptr || device.IsEmpty()) return;
  const std::uint32_t value = PackPixel(colour);
  for (int y = device.top; y < device.bottom; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * deviceWidth_;
    std::fill(row + device.left, row + device.right, value);
  }
}

void PixelSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  Fill(ToDevice(BoxPixels(x1, y1, x2, y2)), colour);
}

void PixelSurface::DrawLine(float x1, float y1, float x2, float y2) { Line(x1, y1, x2, y2, drawingColour_); }

void PixelSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour) { Line(x1, y1, x2, y2, colour); }

void PixelSurface::Line(float x1, float y1, float x2, float y2, Colour colour) {
  const LinePixels line = LineToPixels(x1, y1, x2, y2);
  switch (line.shape) {
    case LinePixels::Shape::Nothing:
      return;
    case LinePixels::Shape::Box:
      Fill(Stroke(line.box), colour);
      return;
    case LinePixels::Shape::Slanted: {
      // The display draws none; a slanted line steps one 96-dpi pixel at a time
      // along its longer axis, its last pixel left out like an upright one's.
      const int dx = line.x2 - line.x1;
      const int dy = line.y2 - line.y1;
      const int steps = std::max(std::abs(dx), std::abs(dy));
      for (int i = 0; i < steps; ++i) {
        const int x = line.x1 + static_cast<int>(std::lround(static_cast<double>(dx) * i / steps));
        const int y = line.y1 + static_cast<int>(std::lround(static_cast<double>(dy) * i / steps));
        Fill(Stroke(PixelRect{x, y, x + 1, y + 1}), colour);
      }
      return;
    }
  }
}

void PixelSurface::PlotPoint(float x, float y) {
  Fill(Stroke(BoxPixels(x, y, x, y)), drawingColour_);
  textX_ = x;
  textY_ = y;
}

const GlyphImage& PixelSurface::Glyph(char32_t character) {
  auto found = glyphCache_.find(character);
  if (found == glyphCache_.end()) found = glyphCache_.emplace(character, glyphs_.Render(character, emDevicePx_)).first;
  return found->second;
}

void PixelSurface::Blend(const GlyphImage& glyph, int penX, int baselineY, Colour colour) {
  std::uint32_t* pixels = buffer_.Pixels();
  if (pixels == nullptr || glyph.width <= 0 || glyph.height <= 0) return;
  const int left = penX + glyph.left;
  const int top = baselineY - glyph.top;
  const int firstColumn = std::max(0, -left);
  const int lastColumn = std::min(glyph.width, deviceWidth_ - left);
  const int firstRow = std::max(0, -top);
  const int lastRow = std::min(glyph.height, deviceHeight_ - top);
  const std::uint32_t red = colour.red;
  const std::uint32_t green = colour.green;
  const std::uint32_t blue = colour.blue;
  for (int row = firstRow; row < lastRow; ++row) {
    const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
    std::uint32_t* line = pixels + static_cast<std::size_t>(top + row) * deviceWidth_;
    for (int column = firstColumn; column < lastColumn; ++column) {
      const std::uint32_t a = coverage[column];
      if (a == 0) continue;
      std::uint32_t& pixel = line[left + column];
      if (a == 255) {
        pixel = PackPixel(colour);
        continue;
      }
      // Only the strokes are painted: their edges mix with what lies beneath.
      pixel =
          Mix(pixel >> 16 & 0xFF, red, a) << 16 | Mix(pixel >> 8 & 0xFF, green, a) << 8 | Mix(pixel & 0xFF, blue, a);
    }
  }
}

void PixelSurface::FillDevice(const PixelRect& device, Colour colour) {
  Fill(Intersection(device, {0, 0, deviceWidth_, deviceHeight_}), colour);
}

void PixelSurface::CopyPicture(const PixelSurface& from, int deviceX, int deviceY) {
  std::uint32_t* pixels = buffer_.Pixels();
  const std::uint32_t* source = from.Pixels();
  if (pixels == nullptr || source == nullptr) return;
  const PixelRect to = Intersection({deviceX, deviceY, deviceX + from.DeviceWidth(), deviceY + from.DeviceHeight()},
                                    {0, 0, deviceWidth_, deviceHeight_});
  for (int y = to.top; y < to.bottom; ++y) {
    const std::uint32_t* row =
        source + static_cast<std::size_t>(y - deviceY) * from.DeviceWidth() + (to.left - deviceX);
    std::copy(row, row + to.Width(), pixels + static_cast<std::size_t>(y) * deviceWidth_ + to.left);
  }
}

int PixelSurface::TextWidthPx(std::string_view text) {
  int advance = 0;
  for (const char32_t character : DecodeUtf8(text)) advance += Glyph(character).advance;
  return kCellMarginPx + static_cast<int>(std::lround(advance / scale_));
}

void PixelSurface::PrintItems(std::initializer_list<PrintItem> items) {
  const std::u32string text = DecodeUtf8(FormatPrintItems(items));
  int penX = Device(ToPixel(textX_) + kCellMarginPx);
  // The baseline sits the ascent of the em the glyphs are rasterised at below
  // the cell's top: at a density like 1.25, where that em was rounded up, the
  // 96-dpi ascent scaled would stand the glyphs a pixel above their erase box.
  const int baselineY = Device(ToPixel(textY_) + kCellMarginPx) + deviceAscent_;
  for (const char32_t character : text) {
    const GlyphImage& glyph = Glyph(character);
    Blend(glyph, penX, baselineY, drawingColour_);
    penX += glyph.advance;
  }
  textX_ = 0.0f;
  textY_ += static_cast<float>(lineSpacing_);
}
