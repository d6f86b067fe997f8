#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/pixel_geometry.h"

// Which parts of a picture changed since the last take, as the pixel surface
// finds them while it draws: tiles of 16 pixels of a row (a cache line) whose
// pixels it changed, and whole areas that changed without being drawn (a
// clear, a new size).
class ChangedTiles {
 public:
  static constexpr int kTileWidth = 16;

  // A picture of this many pixels, taken as all changed.
  void Reset(int width, int height);
  // Tile `column` of row `y` changed; both inside the picture.
  void Mark(int y, int column) {
    const std::size_t word = static_cast<std::size_t>(y) * wordsPerRow_ + static_cast<std::size_t>(column / 64);
    bits_[word] |= std::uint64_t{1} << (column % 64);
    top_ = std::min(top_, y);
    bottom_ = std::max(bottom_, y + 1);
  }
  void MarkArea(const PixelRect& area) { area_ = Union(area_, area); }
  // Rectangles inside the picture that cover every tile and area marked
  // since the last take, in the order of their rows; empty when none was.
  // Neighbouring tiles share a rectangle: each costs the screen a request of
  // its own. Valid until the next call.
  const std::vector<PixelRect>& Take();

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t wordsPerRow_ = 0;
  // One bit per tile, each row starting a word.
  std::vector<std::uint64_t> bits_;
  // The rows that have marks.
  int top_ = 0;
  int bottom_ = 0;
  PixelRect area_;
  std::vector<PixelRect> rectangles_;
};
