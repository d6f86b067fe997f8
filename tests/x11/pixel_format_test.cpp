#include "platform/x11/pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using Order = PixelFormat::ByteOrder;
constexpr Order kLsb = Order::LeastSignificantFirst;
constexpr Order kMsb = Order::MostSignificantFirst;

// Three surface pixels become image data: a colour whose red rounds up where
// cutting off low bits would round it down, black (only the unused bits set)
// and white (every field full on). Past them lies a marker the conversion
// must leave alone.
constexpr std::uint32_t kRow[] = {0x1F9F5E, 0x000000, 0xFFFFFF};
constexpr std::uint8_t kMarker = 0xAD;

std::vector<std::uint8_t> Converted(const PixelFormat& format, const std::uint32_t* row, int count) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count * format.BytesPerPixel()) + 1, kMarker);
  format.ConvertRow(row, count, bytes.data());
  EXPECT_EQ(bytes.back(), kMarker) << "written past the row";
  bytes.pop_back();
  return bytes;
}

TEST(PixelFormat, ScalesEachComponentToItsFieldInTheServersByteOrder) {
  struct Case {
    const char* what;
    std::uint32_t red, green, blue;
    int depth;
    int bitsPerPixel;
    Order order;
    std::vector<std::uint8_t> bytes;
  };
  const Case kCases[] = {
      {"8-8-8 RGB, depth 24, LSBFirst",
       0xFF0000,
       0xFF00,
       0xFF,
       24,
       32,
       kLsb,
       {0x5E, 0x9F, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},
      {"8-8-8 RGB, depth 24, MSBFirst",
       0xFF0000,
       0xFF00,
       0xFF,
       24,
       32,
       kMsb,
       {0x00, 0x1F, 0x9F, 0x5E, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
      // The eight bits no field uses are alpha to a compositor: black too stays opaque.
      {"8-8-8 ARGB, depth 32, LSBFirst",
       0xFF0000,
       0xFF00,
       0xFF,
       32,
       32,
       kLsb,
       {0x5E, 0x9F, 0x1F, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"8-8-8 ARGB, depth 32, MSBFirst",
       0xFF0000,
       0xFF00,
       0xFF,
       32,
       32,
       kMsb,
       {0xFF, 0x1F, 0x9F, 0x5E, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"8-8-8 BGR, depth 24, LSBFirst",
       0xFF,
       0xFF00,
       0xFF0000,
       24,
       32,
       kLsb,
       {0x1F, 0x9F, 0x5E, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},
      {"8-8-8 RGBA, depth 32, LSBFirst",
       0xFF000000,
       0xFF0000,
       0xFF00,
       32,
       32,
       kLsb,
       {0xFF, 0x5E, 0x9F, 0x1F, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"8-8-8 RGB packed in 24 bits, LSBFirst",
       0xFF0000,
       0xFF00,
       0xFF,
       24,
       24,
       kLsb,
       {0x5E, 0x9F, 0x1F, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
      {"8-8-8 RGB packed in 24 bits, MSBFirst",
       0xFF0000,
       0xFF00,
       0xFF,
       24,
       24,
       kMsb,
       {0x1F, 0x9F, 0x5E, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF}},
      {"5-6-5, depth 16, LSBFirst", 0xF800, 0x7E0, 0x1F, 16, 16, kLsb, {0xEB, 0x24, 0x00, 0x00, 0xFF, 0xFF}},
      {"5-6-5, depth 16, MSBFirst", 0xF800, 0x7E0, 0x1F, 16, 16, kMsb, {0x24, 0xEB, 0x00, 0x00, 0xFF, 0xFF}},
      // The sixteenth bit lies outside the depth: not a field, not set.
      {"5-5-5, depth 15, LSBFirst", 0x7C00, 0x3E0, 0x1F, 15, 16, kLsb, {0x6B, 0x12, 0x00, 0x00, 0xFF, 0x7F}},
      {"5-5-5, depth 15, MSBFirst", 0x7C00, 0x3E0, 0x1F, 15, 16, kMsb, {0x12, 0x6B, 0x00, 0x00, 0x7F, 0xFF}},
      {"10-10-10 RGB, depth 30, LSBFirst",
       0x3FF00000,
       0xFFC00,
       0x3FF,
       30,
       32,
       kLsb,
       {0x79, 0xF9, 0xC9, 0x07, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x3F}},
      {"10-10-10 RGB, depth 30, MSBFirst",
       0x3FF00000,
       0xFFC00,
       0x3FF,
       30,
       32,
       kMsb,
       {0x07, 0xC9, 0xF9, 0x79, 0x00, 0x00, 0x00, 0x00, 0x3F, 0xFF, 0xFF, 0xFF}},
      {"10-10-10 BGR, depth 30, LSBFirst",
       0x3FF,
       0xFFC00,
       0x3FF00000,
       30,
       32,
       kLsb,
       {0x7C, 0xF8, 0x99, 0x17, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x3F}},
      {"3-3-2, depth 8", 0x7, 0x38, 0xC0, 8, 8, kLsb, {0x61, 0x00, 0xFF}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto format = PixelFormat::FromMasks(c.red, c.green, c.blue, c.depth, c.bitsPerPixel, c.order);
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(Converted(*format, kRow, 3), c.bytes);
  }
}

TEST(PixelFormat, RefusesWhatNoPixelCanHold) {
  struct Case {
    const char* what;
    std::uint32_t red, green, blue;
    int depth;
    int bitsPerPixel;
  };
  constexpr Case kCases[] = {
      {"a field above a 24-bit depth", 0xFF000000, 0x00FF0000, 0x0000FF00, 24, 32},
      {"overlapping fields", 0xFF0000, 0xFF0000, 0x0000FF, 24, 32},
      {"a field in two pieces", 0xF0F000, 0x000F0F, 0x0000F0, 24, 32},
      {"a field of seventeen bits", 0x1FFFF, 0x1E0000, 0xE00000, 24, 32},
      {"no field at all", 0, 0x00FF00, 0x0000FF, 24, 32},
      {"a depth deeper than the pixel", 0xF800, 0x7E0, 0x1F, 24, 16},
      {"twelve bits a pixel", 0xF00, 0x0F0, 0x00F, 12, 12},
      {"one bit a pixel", 0x1, 0x1, 0x1, 1, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_FALSE(PixelFormat::FromMasks(c.red, c.green, c.blue, c.depth, c.bitsPerPixel, kLsb).has_value()) << c.what;
  }
  EXPECT_FALSE(PixelFormat::FromPalette({}, 8, kLsb).has_value()) << "an empty palette";
  EXPECT_FALSE(PixelFormat::FromPalette({{0, 0}}, 4, kLsb).has_value()) << "four bits a pixel";
}

// A DirectColor colormap hands out its cells in no particular order: each
// field names the cell its level got, whatever its number. A grey the
// colormap had no room for takes the nearest grey that got a cell.
TEST(PixelFormat, DirectColorFieldsNameTheirColormapCells) {
  auto format = PixelFormat::FromMasks(0xF800, 0x7E0, 0x1F, 16, 16, kLsb);
  ASSERT_TRUE(format.has_value());
  // What a TrueColor visual of these masks shows for the grey, as 16-bit X
  // components: the levels 16 of 31 and 32 of 63.
  EXPECT_EQ(format->GreyToAllocate(0x80), (std::array<std::uint16_t, 3>{33825, 33288, 33825}));
  EXPECT_EQ(format->GreyToAllocate(0xFF), (std::array<std::uint16_t, 3>{65535, 65535, 65535}));
  EXPECT_EQ(format->GreyToAllocate(0x00), (std::array<std::uint16_t, 3>{0, 0, 0}));

  // Cells counted down from the top, and none at all for the greys 0x40 to 0x7F.
  std::array<std::optional<std::uint32_t>, 256> cells;
  for (std::uint32_t v = 0; v < 256; ++v) {
    if (v >= 0x40 && v < 0x80) continue;
    const std::uint32_t red = 31 - (v >> 3);
    const std::uint32_t green = 63 - (v >> 2);
    const std::uint32_t blue = 31 - (v >> 3);
    cells[v] = red << 11 | green << 5 | blue;
  }
  ASSERT_TRUE(format->UseColormapCells(cells));
  // Red 0x08, green 0x50 (nearest with a cell: 0x3F), blue 0x70 (nearest: 0x80).
  constexpr std::uint32_t kPixel = 0x08506F;
  const std::uint32_t red = 31 - (0x08 >> 3);
  const std::uint32_t green = 63 - (0x3F >> 2);
  const std::uint32_t blue = 31 - (0x80 >> 3);
  EXPECT_EQ(format->Pixel(kPixel), red << 11 | green << 5 | blue);

  std::array<std::optional<std::uint32_t>, 256> none;
  EXPECT_FALSE(format->UseColormapCells(none)) << "a colormap with no room at all";
}

// A colormap without fields shows each colour as the nearest one allocated.
TEST(PixelFormat, PaletteTakesTheNearestColour) {
  const auto format = PixelFormat::FromPalette({{0xF0F0F0, 7}, {0x000000, 1}, {0x606060, 200}, {0xFF0000, 9}}, 8, kLsb);
  ASSERT_TRUE(format.has_value());
  constexpr std::uint32_t kColours[] = {0xF0F0F0, 0xFFFFFF, 0x101010, 0x505050, 0x707070, 0xE00010, 0x000000};
  EXPECT_EQ(Converted(*format, kColours, 7), (std::vector<std::uint8_t>{7, 7, 1, 200, 200, 9, 1}));
  // Sixteen bits a pixel, the most significant byte first.
  const auto wide = PixelFormat::FromPalette({{0x000000, 0x1234}}, 16, kMsb);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(Converted(*wide, kColours, 1), (std::vector<std::uint8_t>{0x12, 0x34}));
}

}  // namespace
