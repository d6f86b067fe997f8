#include "display/tracked_surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "display/text_format.h"

namespace {

constexpr float kPixelsPerPoint = 96.0f / 72.0f;
// Covers rounding either way and a glyph's ink reaching past its cell.
constexpr float kMargin = 2.0f;
constexpr float kTextMargin = 4.0f;

std::ptrdiff_t CountCharacters(const std::string& utf8) {
  return std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace

PixelRect TrackedSurface::WithinSurface(PixelRect area) const {
  return Intersection(
      area, {0, 0, static_cast<int>(std::ceil(ScreenWidthPx())), static_cast<int>(std::ceil(ScreenHeightPx()))});
}

PixelRect TrackedSurface::TakeChangedArea() {
  const PixelRect area = WithinSurface(changed_);
  changed_ = PixelRect{};
  return area;
}

PixelRect TrackedSurface::DrawnArea() const { return WithinSurface(drawn_); }

void TrackedSurface::Mark(float x1, float y1, float x2, float y2, float margin) {
  ++drawCount_;
  // Clamped before conversion: a far-off coordinate must not overflow an int.
  const auto clampToInt = [](float v) {
    constexpr float kFar = 1 << 24;
    return static_cast<int>(std::isnan(v) ? 0.0f : std::clamp(v, -kFar, kFar));
  };
  const PixelRect mark{
      clampToInt(std::floor(std::min(x1, x2) - margin)), clampToInt(std::floor(std::min(y1, y2) - margin)),
      clampToInt(std::ceil(std::max(x1, x2) + margin)) + 1, clampToInt(std::ceil(std::max(y1, y2) + margin)) + 1};
  changed_ = Union(changed_, mark);
  drawn_ = Union(drawn_, mark);
}

void TrackedSurface::ClearSurface() {
  inner_.ClearSurface();
  Mark(0.0f, 0.0f, ScreenWidthPx(), ScreenHeightPx(), kMargin);
  drawn_ = PixelRect{};
  textX_ = 0.0f;
  textY_ = 0.0f;
  textPlaced_ = true;
}

void TrackedSurface::SetFontSize(float points) {
  inner_.SetFontSize(points);
  emPx_ = points * kPixelsPerPoint;
}

void TrackedSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  inner_.FillBox(x1, y1, x2, y2, colour);
  Mark(x1, y1, x2, y2, kMargin);
}

void TrackedSurface::DrawLine(float x1, float y1, float x2, float y2) {
  inner_.DrawLine(x1, y1, x2, y2);
  Mark(x1, y1, x2, y2, kMargin);
}

void TrackedSurface::DrawLine(float x1, float y1, float x2, float y2, Colour colour) {
  inner_.DrawLine(x1, y1, x2, y2, colour);
  Mark(x1, y1, x2, y2, kMargin);
}

void TrackedSurface::PlotPoint(float x, float y) {
  inner_.PlotPoint(x, y);
  Mark(x, y, x, y, kMargin);
  textX_ = x;
  textY_ = y;
  textPlaced_ = true;
}

void TrackedSurface::PrintItems(std::initializer_list<PrintItem> items) {
  inner_.PrintItems(items);
  const auto characters = static_cast<float>(CountCharacters(FormatPrintItems(items)));
  if (characters > 0.0f && textPlaced_) {
    Mark(textX_, textY_, textX_ + characters * emPx_, textY_ + 2.0f * emPx_, kTextMargin);
  } else if (characters > 0.0f) {
    // Where a print lands after another one depends on the inner surface's line
    // height; the display places the text position before every print, so this
    // fallback only has to be right, not small.
    Mark(0.0f, 0.0f, ScreenWidthPx(), ScreenHeightPx(), kMargin);
  }
  textPlaced_ = false;
}
