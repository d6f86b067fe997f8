#include "platform/x11/pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using Order = PixelFormat::ByteOrder;
constexpr Order kLsb = Order::LeastSignificantFirst;
constexpr Order kMsb = Order::MostSignificantFirst;

// Two surface pixels, a colour whose three components differ and black, become
// eight bytes; the byte after them is a marker the conversion must leave alone.
TEST(PixelFormat, MovesEachComponentToItsFieldInTheServersByteOrder) {
  struct Case {
    const char* what;
    std::uint32_t red, green, blue;
    int depth;
    Order order;
    std::array<std::uint8_t, 8> bytes;
  };
  constexpr Case kCases[] = {
      {"RGB, 24 bits, LSBFirst", 0xFF0000, 0x00FF00, 0x0000FF, 24, kLsb, {0x56, 0x34, 0x12, 0, 0, 0, 0, 0}},
      {"RGB, 24 bits, MSBFirst", 0xFF0000, 0x00FF00, 0x0000FF, 24, kMsb, {0, 0x12, 0x34, 0x56, 0, 0, 0, 0}},
      // The eight bits no field uses are alpha to a compositor: black too stays opaque.
      {"ARGB, 32 bits, LSBFirst", 0xFF0000, 0x00FF00, 0x0000FF, 32, kLsb, {0x56, 0x34, 0x12, 0xFF, 0, 0, 0, 0xFF}},
      {"ARGB, 32 bits, MSBFirst", 0xFF0000, 0x00FF00, 0x0000FF, 32, kMsb, {0xFF, 0x12, 0x34, 0x56, 0xFF, 0, 0, 0}},
      {"BGR, 24 bits, LSBFirst", 0x0000FF, 0x00FF00, 0xFF0000, 24, kLsb, {0x12, 0x34, 0x56, 0, 0, 0, 0, 0}},
      {"BGR, 24 bits, MSBFirst", 0x0000FF, 0x00FF00, 0xFF0000, 24, kMsb, {0, 0x56, 0x34, 0x12, 0, 0, 0, 0}},
      {"RGBA, 32 bits, LSBFirst",
       0xFF000000,
       0x00FF0000,
       0x0000FF00,
       32,
       kLsb,
       {0xFF, 0x56, 0x34, 0x12, 0xFF, 0, 0, 0}},
  };
  constexpr std::uint32_t kRow[] = {0x00123456, 0x00000000};
  constexpr std::uint8_t kMarker = 0xAD;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto format = PixelFormat::FromMasks(c.red, c.green, c.blue, c.depth, c.order);
    ASSERT_TRUE(format.has_value());
    std::array<std::uint8_t, 9> bytes;
    bytes.fill(kMarker);
    format->ConvertRow(kRow, 2, bytes.data());
    for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << "byte " << i;
    EXPECT_EQ(bytes[8], kMarker) << "written past the row";
  }
}

TEST(PixelFormat, RefusesPixelsTheSurfacesColoursDoNotFitExactly) {
  struct Case {
    const char* what;
    std::uint32_t red, green, blue;
    int depth;
  };
  constexpr Case kCases[] = {
      {"5-6-5 at depth 16", 0xF800, 0x07E0, 0x001F, 16},
      {"10 bits a component at depth 30", 0x3FF00000, 0x000FFC00, 0x000003FF, 30},
      {"a field above a 24-bit depth", 0xFF000000, 0x00FF0000, 0x0000FF00, 24},
      {"overlapping fields", 0xFF0000, 0xFF0000, 0x0000FF, 24},
      {"a field in two pieces", 0xF0F000, 0x000F0F, 0x0000F0, 24},
      {"a field of seven bits", 0x7F0000, 0x00FF00, 0x0000FF, 24},
      {"no field at all", 0, 0x00FF00, 0x0000FF, 24},
  };
  for (const Case& c : kCases) {
    EXPECT_FALSE(PixelFormat::FromMasks(c.red, c.green, c.blue, c.depth, kLsb).has_value()) << c.what;
  }
}

}  // namespace
