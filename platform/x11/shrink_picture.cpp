#include "platform/x11/shrink_picture.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

std::vector<std::uint32_t> ShrinkPicture(const std::uint32_t* pixels, int width, int height, int toWidth,
                                         int toHeight) {
  assert(toWidth >= 1 && toWidth <= width && toHeight >= 1 && toHeight <= height);
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const auto toW = static_cast<std::size_t>(toWidth);
  const auto toH = static_cast<std::size_t>(toHeight);
  // The first source column of each result column, and one past the last.
  std::vector<std::size_t> columnStart(toW + 1);
  for (std::size_t x = 0; x <= toW; ++x) columnStart[x] = x * w / toW;
  std::vector<std::uint32_t> shrunk(toW * toH);
  // Channel sums of one result row, gathered a source row at a time, so the
  // source is read in the order it lies in memory.
  std::vector<std::uint32_t> sums(toW * 3);
  for (std::size_t y = 0; y < toH; ++y) {
    const std::size_t top = y * h / toH;
    const std::size_t bottom = (y + 1) * h / toH;
    std::fill(sums.begin(), sums.end(), 0u);
    for (std::size_t row = top; row < bottom; ++row) {
      const std::uint32_t* line = pixels + row * w;
      for (std::size_t x = 0; x < toW; ++x) {
        for (std::size_t column = columnStart[x]; column < columnStart[x + 1]; ++column) {
          sums[3 * x] += line[column] >> 16 & 0xFF;
          sums[3 * x + 1] += line[column] >> 8 & 0xFF;
          sums[3 * x + 2] += line[column] & 0xFF;
        }
      }
    }
    for (std::size_t x = 0; x < toW; ++x) {
      const auto count = static_cast<std::uint32_t>((bottom - top) * (columnStart[x + 1] - columnStart[x]));
      const auto mean = [count](std::uint32_t sum) { return (sum + count / 2) / count; };
      shrunk[y * toW + x] = mean(sums[3 * x]) << 16 | mean(sums[3 * x + 1]) << 8 | mean(sums[3 * x + 2]);
    }
  }
  return shrunk;
}
