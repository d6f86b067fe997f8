#include "platform/x11/shrink_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A picture of width x height, black but for the given columns, which are white.
std::vector<std::uint32_t> Columns(int width, int height, const std::vector<int>& lit) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kBlack);
  for (int y = 0; y < height; ++y) {
    for (int x : lit)
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = kWhite;
  }
  return pixels;
}

TEST(ShrinkPicture, TheSameSizeChangesNothing) {
  const std::vector<std::uint32_t> pixels{0x123456, 0xABCDEF, 0x00FF00, 0xFF0000, 0x000001, 0x7F7F7F};
  EXPECT_EQ(ShrinkPicture(pixels.data(), 3, 2, 3, 2), pixels);
}

// Each source column belongs to one result column, so a one-pixel line fades
// to its share of the block but never falls between two and vanishes.
TEST(ShrinkPicture, AThinLineFadesButStays) {
  constexpr int kWidth = 9;
  for (int line = 0; line < kWidth; ++line) {
    SCOPED_TRACE(testing::Message() << "line in column " << line);
    const std::vector<std::uint32_t> pixels = Columns(kWidth, 3, {line});
    const std::vector<std::uint32_t> shrunk = ShrinkPicture(pixels.data(), kWidth, 3, 3, 1);
    ASSERT_EQ(shrunk.size(), 3u);
    // Three columns and three rows a block: one lit column of three is a third.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(shrunk[static_cast<std::size_t>(x)], x == line / 3 ? 0x555555u : kBlack);
  }
}

TEST(ShrinkPicture, BlocksOfUnevenSizesAverageTheirOwnPixelsOnly) {
  // 5 columns into 2: blocks of 2 and 3 columns; the channels do not mix.
  const std::vector<std::uint32_t> pixels{0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x00FF00};
  EXPECT_EQ(ShrinkPicture(pixels.data(), 5, 1, 2, 1), (std::vector<std::uint32_t>{0xFF0000, 0x0055AA}));
}

}  // namespace
