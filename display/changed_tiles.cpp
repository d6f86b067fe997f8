#include "display/changed_tiles.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

// Changes this close share a rectangle: sending a few pixels that did not
// change costs less than another request and its reading in the server.
constexpr int kTileGap = 1;
constexpr int kRowGap = 4;

// Whether two rectangles, in tiles across and rows down, are that close.
bool Near(const PixelRect& a, const PixelRect& b) {
  return a.left <= b.right + kTileGap && b.left <= a.right + kTileGap && a.top <= b.bottom + kRowGap &&
         b.top <= a.bottom + kRowGap;
}

}  // namespace

void ChangedTiles::Reset(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const int tilesPerRow = (width_ + kTileWidth - 1) / kTileWidth;
  wordsPerRow_ = static_cast<std::size_t>((tilesPerRow + 63) / 64);
  bits_.assign(wordsPerRow_ * static_cast<std::size_t>(height_), 0);
  top_ = height_;
  bottom_ = 0;
  area_ = {0, 0, width_, height_};
}

const std::vector<PixelRect>& ChangedTiles::Take() {
  rectangles_.clear();
  // In tiles across and rows down until the end: runs of marked tiles in
  // reading order, each joined to a rectangle it lies near, else starting one.
  for (int y = top_; y < bottom_; ++y) {
    std::uint64_t* row = bits_.data() + static_cast<std::size_t>(y) * wordsPerRow_;
    for (std::size_t w = 0; w < wordsPerRow_; ++w) {
      for (std::uint64_t word = row[w]; word != 0;) {
        const int first = std::countr_zero(word);
        const int length = std::countr_one(word >> first);
        word = length + first >= 64 ? 0 : word & (~std::uint64_t{0} << (first + length));
        const int column = static_cast<int>(w) * 64 + first;
        const PixelRect run{column, y, column + length, y + 1};
        const auto near =
            std::find_if(rectangles_.begin(), rectangles_.end(), [&](const PixelRect& r) { return Near(r, run); });
        if (near != rectangles_.end()) {
          *near = Union(*near, run);
        } else {
          rectangles_.push_back(run);
        }
      }
      row[w] = 0;
    }
  }
  // A rectangle that grew may now lie near another.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < rectangles_.size() && !joined; ++i) {
      for (std::size_t j = i + 1; j < rectangles_.size() && !joined; ++j) {
        if (!Near(rectangles_[i], rectangles_[j])) continue;
        rectangles_[i] = Union(rectangles_[i], rectangles_[j]);
        rectangles_.erase(rectangles_.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
    }
  }
  for (PixelRect& r : rectangles_) r = {r.left * kTileWidth, r.top, std::min(r.right * kTileWidth, width_), r.bottom};
  const PixelRect area = Intersection(area_, {0, 0, width_, height_});
  if (!area.IsEmpty()) {
    std::erase_if(rectangles_, [&](const PixelRect& r) { return Contains(area, r); });
    rectangles_.push_back(area);
  }
  top_ = height_;
  bottom_ = 0;
  area_ = PixelRect{};
  return rectangles_;
}
