#include "display/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The plain formula, one channel at a time.
std::uint32_t Mix(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
  return (under * (255 - coverage) + over * coverage + 127) / 255;
}

// Every channel value under every channel value at every coverage, each
// channel in each of the three places, the other two differing from it.
TEST(PixelRows, MixPixelIsThePlainFormulaInEveryChannel) {
  long wrong = 0;
  for (std::uint32_t under = 0; under < 256; ++under) {
    for (std::uint32_t over = 0; over < 256; ++over) {
      for (std::uint32_t coverage = 0; coverage < 256; ++coverage) {
        const std::uint32_t mixed = MixPixel(under << 16 | (255 - under) << 8 | (under ^ 0x5A),
                                             over << 16 | (over ^ 0xA5) << 8 | (255 - over), coverage);
        const std::uint32_t expected = Mix(under, over, coverage) << 16 | Mix(255 - under, over ^ 0xA5, coverage) << 8 |
                                       Mix(under ^ 0x5A, 255 - over, coverage);
        wrong += mixed == expected ? 0 : 1;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Runs of every length around the block of eight, at every offset into a
// row: exactly the run is filled, and a run is all one value only when every
// pixel of it is, the first and the last ones too.
TEST(PixelRows, RunsCoverTheirPixelsAndNoOthers) {
  constexpr std::uint32_t kGuard = 0xDEAD;
  constexpr std::uint32_t kValue = 0x123456;
  for (int count = 0; count <= 3 * kPixelBlock + 1; ++count) {
    for (int offset = 0; offset < 3; ++offset) {
      SCOPED_TRACE(testing::Message() << count << " pixels from " << offset);
      std::vector<std::uint32_t> row(static_cast<std::size_t>(count + 6), kGuard);
      FillPixels(row.data() + offset, count, kValue);
      for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        EXPECT_EQ(row[static_cast<std::size_t>(i)], i >= offset && i < offset + count ? kValue : kGuard) << i;
      }
      EXPECT_TRUE(AllPixelsAre(row.data() + offset, count, kValue));
      for (int odd = offset; odd < offset + count; ++odd) {
        std::uint32_t& pixel = row[static_cast<std::size_t>(odd)];
        pixel = kValue ^ 1;
        EXPECT_FALSE(AllPixelsAre(row.data() + offset, count, kValue)) << "one pixel off at " << odd;
        pixel = kValue;
      }
    }
  }
}

}  // namespace
