#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "forged_setup.h"
#include "platform/x11/x11_picture.h"

namespace {

constexpr xcb_format_t kRowsOf32Bits{24, 32, 32, {}};

xcb_visualtype_t Visual(std::uint8_t visualClass) {
  xcb_visualtype_t visual{};
  visual._class = visualClass;
  visual.red_mask = 0xFF0000;
  visual.green_mask = 0x00FF00;
  visual.blue_mask = 0x0000FF;
  return visual;
}

// The bytes follow the order the server's setup names, whichever this
// machine's is: a server on a machine of the other order sends the other one.
TEST(WindowPixelFormat, BytesInTheOrderTheServersSetupNames) {
  struct Case {
    const char* what;
    std::uint8_t order;
    std::array<std::uint8_t, 4> bytes;
  };
  constexpr Case kCases[] = {{"LSBFirst", XCB_IMAGE_ORDER_LSB_FIRST, {0x56, 0x34, 0x12, 0x00}},
                             {"MSBFirst", XCB_IMAGE_ORDER_MSB_FIRST, {0x00, 0x12, 0x34, 0x56}}};
  const xcb_visualtype_t visual = Visual(XCB_VISUAL_CLASS_TRUE_COLOR);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ForgedSetup setup(c.order, {kRowsOf32Bits}, 1);
    const std::optional<PixelFormat> format = WindowPixelFormat(setup.Get(), &visual, 24);
    ASSERT_TRUE(format.has_value());
    constexpr std::uint32_t kPixel = 0x123456;
    std::array<std::uint8_t, 4> bytes{};
    format->ConvertRow(&kPixel, 1, bytes.data());
    EXPECT_EQ(bytes, c.bytes);
  }
}

TEST(WindowPixelFormat, NoneForPixelsThatAreNotWhole32BitUnits) {
  struct Case {
    const char* what;
    std::vector<xcb_format_t> formats;
    std::uint8_t visualClass;
  };
  const Case kCases[] = {
      {"24 bits a pixel", {{24, 24, 32, {}}}, XCB_VISUAL_CLASS_TRUE_COLOR},
      {"rows padded to 64 bits", {{24, 32, 64, {}}}, XCB_VISUAL_CLASS_TRUE_COLOR},
      {"no format for the depth", {{32, 32, 32, {}}}, XCB_VISUAL_CLASS_TRUE_COLOR},
      {"not TrueColor", {kRowsOf32Bits}, XCB_VISUAL_CLASS_DIRECT_COLOR},
  };
  for (const Case& c : kCases) {
    const ForgedSetup setup(XCB_IMAGE_ORDER_LSB_FIRST, c.formats, 1);
    const xcb_visualtype_t visual = Visual(c.visualClass);
    EXPECT_FALSE(WindowPixelFormat(setup.Get(), &visual, 24).has_value()) << c.what;
  }
  const ForgedSetup setup(XCB_IMAGE_ORDER_LSB_FIRST, {kRowsOf32Bits}, 1);
  EXPECT_FALSE(WindowPixelFormat(setup.Get(), nullptr, 24).has_value()) << "no visual";
}

}  // namespace
