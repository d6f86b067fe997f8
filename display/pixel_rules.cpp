#include "display/pixel_rules.h"

#include <algorithm>
#include <cmath>

int ToPixel(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::floor(std::clamp(v, -kFarOffPx, kFarOffPx)));
}

PixelRect BoxPixels(float x1, float y1, float x2, float y2) {
  const int px1 = ToPixel(x1);
  const int py1 = ToPixel(y1);
  const int px2 = ToPixel(x2);
  const int py2 = ToPixel(y2);
  return {std::min(px1, px2), std::min(py1, py2), std::max(px1, px2) + 1, std::max(py1, py2) + 1};
}

LinePixels LineToPixels(float x1, float y1, float x2, float y2) {
  const int px1 = ToPixel(x1);
  const int py1 = ToPixel(y1);
  const int px2 = ToPixel(x2);
  const int py2 = ToPixel(y2);
  LinePixels line;
  if (px1 == px2 && py1 == py2) return line;
  if (px1 == px2) {
    const int last = py2 > py1 ? py2 - 1 : py2 + 1;
    line.shape = LinePixels::Shape::Box;
    line.box = {px1, std::min(py1, last), px1 + 1, std::max(py1, last) + 1};
    return line;
  }
  if (py1 == py2) {
    const int last = px2 > px1 ? px2 - 1 : px2 + 1;
    line.shape = LinePixels::Shape::Box;
    line.box = {std::min(px1, last), py1, std::max(px1, last) + 1, py1 + 1};
    return line;
  }
  line.shape = LinePixels::Shape::Slanted;
  line.x1 = px1;
  line.y1 = py1;
  line.x2 = px2;
  line.y2 = py2;
  return line;
}

int FontPixelSize(float points) { return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))); }

int EmAscentPixels(int emPx, std::int16_t typoAscender, int unitsPerEm) {
  if (unitsPerEm <= 0) return emPx;
  return static_cast<int>(std::lround(static_cast<double>(typoAscender) * emPx / unitsPerEm));
}

double SanePixelRatio(double ratio) { return ratio > 0.0 && ratio <= kLargestPixelRatio ? ratio : 1.0; }
