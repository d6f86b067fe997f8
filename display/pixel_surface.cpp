#include "display/pixel_surface.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "display/pixel_rows.h"
#include "display/pixel_rules.h"
#include "display/text_format.h"

namespace {

std::uint32_t PackPixel(Colour c) {
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

// The glyph without the rows and columns around its strokes that cover
// nothing: they paint nothing, and a glyph whose strokes lie inside a box then
// lies inside it as a whole.
GlyphImage TrimmedToInk(GlyphImage glyph) {
  int left = glyph.width;
  int right = 0;
  int top = glyph.height;
  int bottom = 0;
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      if (glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (left >= right) {
    glyph.width = 0;
    glyph.height = 0;
    glyph.coverage.clear();
    return glyph;
  }
  if (left == 0 && top == 0 && right == glyph.width && bottom == glyph.height) return glyph;
  std::vector<std::uint8_t> ink;
  ink.reserve(static_cast<std::size_t>(right - left) * (bottom - top));
  for (int y = top; y < bottom; ++y) {
    const auto row = glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width;
    ink.insert(ink.end(), row + left, row + right);
  }
  glyph.coverage = std::move(ink);
  glyph.left += left;
  glyph.top -= top;
  glyph.width = right - left;
  glyph.height = bottom - top;
  return glyph;
}

bool SamePixels(const std::uint32_t* a, const std::uint32_t* b, int count) {
  return std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(std::uint32_t)) == 0;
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
  group_ = PixelRect{};
  if (keepChanges_) changes_.Reset(deviceWidth_, deviceHeight_);
  if (rescaled) SetFontSize(fontPoints_);
}

void PixelSurface::KeepChanges() {
  keepChanges_ = true;
  group_ = PixelRect{};
  changes_.Reset(deviceWidth_, deviceHeight_);
}

const std::vector<PixelRect>& PixelSurface::TakeChanges() {
  assert(keepChanges_);
  CloseGroup();
  return changes_.Take();
}

void PixelSurface::JoinGroup(const PixelRect& box) {
  // A box larger than this is rare (a test filling the screen) and not worth
  // its copy: it is compared as it is drawn.
  constexpr int kLargestGroupPixels = 256 * 1024;
  const PixelRect overlap = Intersection(group_, box);
  if (overlap.IsEmpty() || box.Width() * box.Height() > kLargestGroupPixels) {
    CloseGroup();
    if (box.Width() * box.Height() > kLargestGroupPixels) return;
  }
  if (Contains(group_, box)) return;
  if (group_.IsEmpty()) {
    CopyBefore(box, before_);
    group_ = box;
    return;
  }
  // The group moves on to the new box. What the old one covers outside it is
  // drawn as it will stay, and compared now; where the two overlap, what the
  // picture held before is the old group's copy, not the erasing just drawn.
  const PixelRect& old = group_;
  const PixelRect rest[] = {{old.left, old.top, old.right, std::min(old.bottom, box.top)},
                            {old.left, std::max(old.top, box.bottom), old.right, old.bottom},
                            {old.left, overlap.top, overlap.left, overlap.bottom},
                            {overlap.right, overlap.top, old.right, overlap.bottom}};
  for (const PixelRect& area : rest) Compare(Intersection(area, old));
  CopyBefore(box, regrouped_);
  const auto width = static_cast<std::size_t>(box.Width());
  for (int y = overlap.top; y < overlap.bottom; ++y) {
    std::memcpy(regrouped_.data() + static_cast<std::size_t>(y - box.top) * width + (overlap.left - box.left),
                Before(y) + (overlap.left - group_.left),
                static_cast<std::size_t>(overlap.Width()) * sizeof(std::uint32_t));
  }
  std::swap(before_, regrouped_);
  group_ = box;
}

void PixelSurface::CopyBefore(const PixelRect& box, std::vector<std::uint32_t>& to) const {
  const auto width = static_cast<std::size_t>(box.Width());
  // Grown, never shrunk: the boxes of a move come in a few sizes.
  if (const std::size_t size = width * static_cast<std::size_t>(box.Height()); to.size() < size) to.resize(size);
  const std::uint32_t* pixels = buffer_.Pixels();
  for (int y = box.top; y < box.bottom; ++y) {
    std::memcpy(to.data() + static_cast<std::size_t>(y - box.top) * width,
                pixels + static_cast<std::size_t>(y) * deviceWidth_ + box.left, width * sizeof(std::uint32_t));
  }
}

const std::uint32_t* PixelSurface::Before(int y) const {
  return before_.data() + static_cast<std::size_t>(y - group_.top) * static_cast<std::size_t>(group_.Width());
}

void PixelSurface::Compare(const PixelRect& area) {
  const std::uint32_t* pixels = buffer_.Pixels();
  for (int y = area.top; y < area.bottom; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * deviceWidth_;
    const std::uint32_t* before = Before(y) + (area.left - group_.left);
    // Most rows of a box come out as they were.
    if (SamePixels(row + area.left, before, area.Width())) continue;
    for (int x = area.left; x < area.right;) {
      const int end = std::min(area.right, (x / ChangedTiles::kTileWidth + 1) * ChangedTiles::kTileWidth);
      if (!SamePixels(row + x, before + (x - area.left), end - x)) changes_.Mark(y, x / ChangedTiles::kTileWidth);
      x = end;
    }
  }
}

void PixelSurface::CloseGroup() {
  if (group_.IsEmpty()) return;
  Compare(group_);
  group_ = PixelRect{};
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
    // What the group held is gone, and all that was drawn changed.
    group_ = PixelRect{};
    if (keepChanges_) changes_.MarkArea(drawnSinceClear_);
  }
  drawnSinceClear_ = PixelRect{};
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
  drawnSinceClear_ = Union(drawnSinceClear_, device);
  const std::uint32_t value = PackPixel(colour);
  if (Marks(device)) {
    FillMarked(device, value);
    return;
  }
  for (int y = device.top; y < device.bottom; ++y) {
    FillPixels(pixels + static_cast<std::size_t>(y) * deviceWidth_ + device.left, device.Width(), value);
  }
}

void PixelSurface::FillMarked(const PixelRect& device, std::uint32_t value) {
  std::uint32_t* pixels = buffer_.Pixels();
  for (int y = device.top; y < device.bottom; ++y) {
    std::uint32_t* row = pixels + static_cast<std::size_t>(y) * deviceWidth_;
    for (int x = device.left; x < device.right;) {
      const int end = std::min(device.right, (x / ChangedTiles::kTileWidth + 1) * ChangedTiles::kTileWidth);
      if (!AllPixelsAre(row + x, end - x, value)) {
        changes_.Mark(y, x / ChangedTiles::kTileWidth);
        FillPixels(row + x, end - x, value);
      }
      x = end;
    }
  }
}

void PixelSurface::FillBox(float x1, float y1, float x2, float y2, Colour colour) {
  const PixelRect device = ToDevice(BoxPixels(x1, y1, x2, y2));
  if (keepChanges_ && !device.IsEmpty() && buffer_.Pixels() != nullptr) JoinGroup(device);
  Fill(device, colour);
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
  if (found == glyphCache_.end()) {
    found = glyphCache_.emplace(character, TrimmedToInk(glyphs_.Render(character, emDevicePx_))).first;
  }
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
  if (firstColumn >= lastColumn || firstRow >= lastRow) return;
  const PixelRect device{left + firstColumn, top + firstRow, left + lastColumn, top + lastRow};
  drawnSinceClear_ = Union(drawnSinceClear_, device);
  const bool marks = Marks(device);
  const std::uint32_t over = PackPixel(colour);
  // Glyphs are mostly printed on black, just erased: there the mix depends on
  // the coverage alone, and is looked up.
  if (over != overBlackColour_) {
    overBlackColour_ = over;
    for (std::uint32_t a = 0; a < 256; ++a) overBlack_[a] = MixPixel(0, over, a);
  }
  // Only the strokes are painted: their edges mix with what lies beneath.
  const int count = lastColumn - firstColumn;
  for (int row = firstRow; row < lastRow; ++row) {
    const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::size_t>(row) * glyph.width;
    std::uint32_t* line = pixels + static_cast<std::size_t>(top + row) * deviceWidth_;
    // A row of black takes the looked-up mixes as they are, a coverage of
    // nothing leaving black: no pixel to tell apart from the next.
    if (std::uint32_t* black = line + left + firstColumn; !marks && AllPixelsAre(black, count, 0)) {
      for (int i = 0; i < count; ++i) black[i] = overBlack_[coverage[firstColumn + i]];
      continue;
    }
    for (int column = firstColumn; column < lastColumn; ++column) {
      const std::uint32_t a = coverage[column];
      if (a == 0) continue;
      std::uint32_t& pixel = line[left + column];
      const std::uint32_t under = pixel;
      const std::uint32_t painted = under == 0 ? overBlack_[a] : a == 255 ? over : MixPixel(under, over, a);
      if (marks && painted != under) changes_.Mark(top + row, (left + column) / ChangedTiles::kTileWidth);
      pixel = painted;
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
  if (to.IsEmpty()) return;
  drawnSinceClear_ = Union(drawnSinceClear_, to);
  const bool marks = Marks(to);
  for (int y = to.top; y < to.bottom; ++y) {
    const std::uint32_t* row =
        source + static_cast<std::size_t>(y - deviceY) * from.DeviceWidth() + (to.left - deviceX);
    std::uint32_t* line = pixels + static_cast<std::size_t>(y) * deviceWidth_ + to.left;
    if (marks) {
      for (int x = 0; x < to.Width(); ++x) {
        if (line[x] != row[x]) changes_.Mark(y, (to.left + x) / ChangedTiles::kTileWidth);
      }
    }
    std::copy(row, row + to.Width(), line);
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
