#include "platform/x11/preview_picture.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "platform/x11/x11_connection.h"

namespace {

const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem > 0; xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem > 0; xcb_depth_next(&depths)) {
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
        if (visuals.data->visual_id == id) return visuals.data;
      }
    }
  }
  return nullptr;
}

}  // namespace

std::vector<std::uint32_t> ShrinkPicture(const std::uint32_t* pixels, int width, int height, int toWidth,
                                         int toHeight) {
  assert(toWidth >= 1 && toWidth <= width && toHeight >= 1 && toHeight <= height);
  // The first source column of each result column, and one past the last.
  std::vector<int> columnStart(static_cast<std::size_t>(toWidth) + 1);
  for (int x = 0; x <= toWidth; ++x)
    columnStart[static_cast<std::size_t>(x)] = static_cast<int>(static_cast<long long>(x) * width / toWidth);
  std::vector<std::uint32_t> shrunk(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight));
  // Channel sums of one result row, gathered a source row at a time, so the
  // source is read in the order it lies in memory.
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(toWidth) * 3);
  for (int y = 0; y < toHeight; ++y) {
    const int top = static_cast<int>(static_cast<long long>(y) * height / toHeight);
    const int bottom = static_cast<int>(static_cast<long long>(y + 1) * height / toHeight);
    std::fill(sums.begin(), sums.end(), 0u);
    for (int row = top; row < bottom; ++row) {
      const std::uint32_t* line = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
      for (int x = 0; x < toWidth; ++x) {
        std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 3];
        for (int column = columnStart[static_cast<std::size_t>(x)];
             column < columnStart[static_cast<std::size_t>(x) + 1]; ++column) {
          const std::uint32_t pixel = line[column];
          sum[0] += pixel >> 16 & 0xFF;
          sum[1] += pixel >> 8 & 0xFF;
          sum[2] += pixel & 0xFF;
        }
      }
    }
    for (int x = 0; x < toWidth; ++x) {
      const auto count = static_cast<std::uint32_t>(
          (bottom - top) * (columnStart[static_cast<std::size_t>(x) + 1] - columnStart[static_cast<std::size_t>(x)]));
      const std::uint32_t* sum = &sums[static_cast<std::size_t>(x) * 3];
      const auto mean = [count](std::uint32_t s) { return (s + count / 2) / count; };
      shrunk[static_cast<std::size_t>(y) * static_cast<std::size_t>(toWidth) + static_cast<std::size_t>(x)] =
          mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
    }
  }
  return shrunk;
}

std::unique_ptr<PreviewPicture> PreviewPicture::ForWindow(xcb_connection_t* c, xcb_window_t window) {
  const XReply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  const XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!attributes || !geometry) return nullptr;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const xcb_visualtype_t* visual = FindVisual(setup, attributes->visual);
  if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return nullptr;
  const auto order = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST
                         ? PixelFormat::ByteOrder::LeastSignificantFirst
                         : PixelFormat::ByteOrder::MostSignificantFirst;
  const std::optional<PixelFormat> format =
      PixelFormat::FromMasks(visual->red_mask, visual->green_mask, visual->blue_mask, geometry->depth, order);
  if (!format) return nullptr;
  return std::unique_ptr<PreviewPicture>(new PreviewPicture(c, window, *format, geometry->depth));
}

PreviewPicture::PreviewPicture(xcb_connection_t* connection, xcb_window_t window, PixelFormat format,
                               std::uint8_t depth)
    : connection_(connection), window_(window), format_(format), depth_(depth), gc_(xcb_generate_id(connection)) {
  const std::uint32_t noExposures = 0;
  xcb_create_gc(connection_, gc_, window_, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
}

void PreviewPicture::Put(const std::vector<std::uint32_t>& pixels, int width, int height) {
  constexpr std::size_t kHeaderBytes = 24;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t largest = static_cast<std::size_t>(xcb_get_maximum_request_length(connection_)) * 4;
  const int rowsPerRequest = std::max(1, static_cast<int>((largest - kHeaderBytes) / rowBytes));
  for (int top = 0; top < height; top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, height - top);
    rows_.resize(rowBytes * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      format_.ConvertRow(&pixels[static_cast<std::size_t>(top + r) * static_cast<std::size_t>(width)], width,
                         rows_.data() + rowBytes * static_cast<std::size_t>(r));
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, depth_,
                  static_cast<std::uint32_t>(rows_.size()), rows_.data());
  }
}
