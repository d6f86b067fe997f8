#pragma once

#include <cstdint>

// Runs of 32-bit pixels, as the pixel surface fills them and looks at them
// along a row: boxes and glyphs a few dozen pixels wide, where the C library
// has no routine for 32-bit values and a loop a pixel at a time costs more
// than the work. Blocks of eight pixels, a loop the compiler turns into vector
// instructions; a run of eight or more ends with a block that overlaps the one
// before instead of a pixel-by-pixel tail. Copies and comparisons go to the
// C library's memcpy and memcmp, which are faster still.

inline constexpr int kPixelBlock = 8;

inline void FillPixels(std::uint32_t* row, int count, std::uint32_t value) {
  if (count < kPixelBlock) {
    for (int i = 0; i < count; ++i) row[i] = value;
    return;
  }
  int i = 0;
  for (; i + kPixelBlock <= count; i += kPixelBlock) {
    for (int k = 0; k < kPixelBlock; ++k) row[i + k] = value;
  }
  if (i == count) return;
  std::uint32_t* last = row + count - kPixelBlock;
  for (int k = 0; k < kPixelBlock; ++k) last[k] = value;
}

inline bool AllPixelsAre(const std::uint32_t* row, int count, std::uint32_t value) {
  std::uint32_t difference = 0;
  if (count < kPixelBlock) {
    for (int i = 0; i < count; ++i) difference |= row[i] ^ value;
    return difference == 0;
  }
  int i = 0;
  for (; i + kPixelBlock <= count && difference == 0; i += kPixelBlock) {
    for (int k = 0; k < kPixelBlock; ++k) difference |= row[i + k] ^ value;
  }
  if (i >= count || difference != 0) return difference == 0;
  const int last = count - kPixelBlock;
  for (int k = 0; k < kPixelBlock; ++k) difference |= row[last + k] ^ value;
  return difference == 0;
}

// `under` moved towards `over` by coverage / 255 in each channel, rounded:
// (under * (255 - coverage) + over * coverage + 127) / 255, red and blue
// together in one word, each in 16 bits it cannot leave, and a / 255 as
// (a + 1 + (a >> 8)) >> 8, exact below 65536. A test checks it for every
// channel value and coverage against the plain formula.
inline std::uint32_t MixPixel(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
  const std::uint32_t rest = 255 - coverage;
  std::uint32_t redBlue = (under & 0x00FF00FFu) * rest + (over & 0x00FF00FFu) * coverage + 0x007F007Fu;
  redBlue = ((redBlue + 0x00010001u + (redBlue >> 8 & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  std::uint32_t green = (under >> 8 & 0xFFu) * rest + (over >> 8 & 0xFFu) * coverage + 127u;
  green = (green + 1 + (green >> 8)) >> 8;
  return redBlue | green << 8;
}
