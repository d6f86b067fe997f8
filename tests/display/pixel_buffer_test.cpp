#include "display/pixel_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// The pages are the platform's this test is built for. Every picture relies on
// them reading as black when made and again after each clear, and on taking
// drawing again after a clear: pages a system only marks as free, or hands
// back without taking them again, fail here.
TEST(PixelBuffer, BlackWhenMadeAndAfterEveryClearAndDrawnOnAgain) {
  constexpr int kWidth = 700;
  constexpr int kHeight = 550;
  PixelBuffer buffer(kWidth, kHeight);
  ASSERT_NE(buffer.Pixels(), nullptr);
  const auto pixels = [&] { return std::span(buffer.Pixels(), std::size_t{kWidth} * kHeight); };
  const auto black = [](std::uint32_t p) { return p == 0; };
  EXPECT_TRUE(std::all_of(pixels().begin(), pixels().end(), black));
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::fill(pixels().begin(), pixels().end(), 0x00FFFF64u);
    buffer.Clear();
    ASSERT_NE(buffer.Pixels(), nullptr);
    EXPECT_EQ(buffer.Width(), kWidth);
    EXPECT_EQ(buffer.Height(), kHeight);
    EXPECT_TRUE(std::all_of(pixels().begin(), pixels().end(), black));
  }
}

TEST(PixelBuffer, NoLengthOnEitherSideIsNoPicture) {
  constexpr int kSizes[][2] = {{0, 0}, {0, 10}, {10, 0}, {-4, 10}, {10, -4}, {-4, -4}};
  for (const auto& [width, height] : kSizes) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    PixelBuffer buffer(width, height);
    EXPECT_EQ(buffer.Pixels(), nullptr);
    EXPECT_EQ(buffer.Width(), 0);
    EXPECT_EQ(buffer.Height(), 0);
    buffer.Clear();
  }
}

}  // namespace
