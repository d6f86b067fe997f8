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
