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

// The server's pixmap format for the window's depth decides how many bytes a
// pixel takes; the visual's masks decide where the fields lie.
TEST(WindowPixelFormat, PixelsTakeTheBytesOfThePixmapFormatOfTheDepth) {
  struct Case {
    const char* what;
    xcb_format_t format;
    std::uint32_t red, green, blue;
    std::uint8_t visualClass;
    int bytesPerPixel;
  };
  constexpr Case kCases[] = {
      {"5-6-5 TrueColor", {16, 16, 32, {}}, 0xF800, 0x07E0, 0x001F, XCB_VISUAL_CLASS_TRUE_COLOR, 2},
      {"5-5-5 DirectColor", {15, 16, 32, {}}, 0x7C00, 0x03E0, 0x001F, XCB_VISUAL_CLASS_DIRECT_COLOR, 2},
      {"8-8-8 packed in 24 bits", {24, 24, 32, {}}, 0xFF0000, 0x00FF00, 0x0000FF, XCB_VISUAL_CLASS_TRUE_COLOR, 3},
      {"10-10-10, rows padded to 64 bits",
       {30, 32, 64, {}},
       0x3FF00000,
       0x000FFC00,
       0x000003FF,
       XCB_VISUAL_CLASS_TRUE_COLOR,
       4},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const xcb_format_t& format = c.format;
    const ForgedSetup setup(XCB_IMAGE_ORDER_LSB_FIRST, {{1, 1, 32, {}}, format}, 1);
    xcb_visualtype_t visual = Visual(c.visualClass);
    visual.red_mask = c.red;
    visual.green_mask = c.green;
    visual.blue_mask = c.blue;
    const std::optional<PixelFormat> pixels = WindowPixelFormat(setup.Get(), &visual, format.depth);
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->BytesPerPixel(), c.bytesPerPixel);
  }
}

TEST(WindowPixelFormat, NoneForVisualsWithoutFieldsOrDepthsWithoutAFormat) {
  struct Case {
    const char* what;
    std::vector<xcb_format_t> formats;
    std::uint8_t visualClass;
    std::uint8_t depth;
  };
  const Case kCases[] = {
      {"PseudoColor", {{8, 8, 32, {}}}, XCB_VISUAL_CLASS_PSEUDO_COLOR, 8},
      {"StaticGray", {{8, 8, 32, {}}}, XCB_VISUAL_CLASS_STATIC_GRAY, 8},
      {"no format for the depth", {{32, 32, 32, {}}}, XCB_VISUAL_CLASS_TRUE_COLOR, 24},
      {"four bits a pixel", {{24, 4, 32, {}}}, XCB_VISUAL_CLASS_TRUE_COLOR, 24},
  };
  for (const Case& c : kCases) {
    const ForgedSetup setup(XCB_IMAGE_ORDER_LSB_FIRST, c.formats, 1);
    const xcb_visualtype_t visual = Visual(c.visualClass);
    EXPECT_FALSE(WindowPixelFormat(setup.Get(), &visual, c.depth).has_value()) << c.what;
  }
  const ForgedSetup setup(XCB_IMAGE_ORDER_LSB_FIRST, {kRowsOf32Bits}, 1);
  EXPECT_FALSE(WindowPixelFormat(setup.Get(), nullptr, 24).has_value()) << "no visual";
}

}  // namespace
