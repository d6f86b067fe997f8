#include "platform/qt/x11_picture.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QImage>
#include <QRegion>

namespace {

// A reply of xcb and its error, freed however the caller leaves.
template <typename T>
struct Reply {
  T* value = nullptr;
  xcb_generic_error_t* error = nullptr;
  ~Reply() {
    std::free(value);
    std::free(error);
  }
};

xcb_screen_t* ScreenOfRoot(const xcb_setup_t* setup, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it)) {
    if (it.data->root == root) return it.data;
  }
  return nullptr;
}

xcb_visualtype_t* FindVisual(const xcb_screen_t* screen, xcb_visualid_t id) {
  for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == id) return visuals.data;
    }
  }
  return nullptr;
}

int BitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
  for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
    if (it.data->depth == depth) return it.data->bits_per_pixel;
  }
  return 0;
}

std::string Hex(std::uint32_t id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", id);
  return text;
}

}  // namespace

std::unique_ptr<X11Picture> X11Picture::ForWindow(xcb_connection_t* c, std::uint32_t window, std::string& error) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // The attributes answer only for a window: a pixmap or a stale id fails here.
  Reply<xcb_get_window_attributes_reply_t> attributes;
  attributes.value = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), &attributes.error);
  Reply<xcb_get_geometry_reply_t> geometry;
  geometry.value = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &geometry.error);
  if (attributes.value == nullptr || geometry.value == nullptr) {
    error = "no window " + Hex(window) + " on this display";
    return nullptr;
  }

  const xcb_screen_t* screen = ScreenOfRoot(setup, geometry.value->root);
  const xcb_visualtype_t* visual = screen != nullptr ? FindVisual(screen, attributes.value->visual) : nullptr;
  const std::uint8_t depth = geometry.value->depth;
  // An RGB32 image is, byte by byte on this little-endian machine, blue, green,
  // red, unused: exactly a 24- or 32-bit true-colour pixel sent least
  // significant byte first. Anything else would need converting, and no host
  // we know of offers anything else.
  const bool copyable = visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                        visual->red_mask == 0xFF0000 && visual->green_mask == 0x00FF00 &&
                        visual->blue_mask == 0x0000FF && (depth == 24 || depth == 32) &&
                        BitsPerPixel(setup, depth) == 32 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  if (!copyable) {
    error = "window " + Hex(window) + " has a pixel format this saver cannot draw in (depth " +
            std::to_string(depth) + ")";
    return nullptr;
  }

  std::unique_ptr<X11Picture> picture(new X11Picture);
  picture->connection_ = c;
  picture->window_ = window;
  picture->depth_ = depth;
  picture->width_ = geometry.value->width;
  picture->height_ = geometry.value->height;
  picture->largestRequestBytes_ = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4;
  picture->gc_ = xcb_generate_id(c);
  const std::uint32_t black[] = {0, 0};
  xcb_create_gc(c, picture->gc_, window, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, black);
  return picture;
}

X11Picture::~X11Picture() {
  if (xcb_connection_has_error(connection_) == 0) xcb_free_gc(connection_, gc_);
}

void X11Picture::SetSize(int width, int height) {
  width_ = width;
  height_ = height;
}

void X11Picture::PutImage(const QImage& image, QRect source, QPoint at) {
  // Clip to both the image and the window, moving the destination along.
  const QRect inImage = source.intersected(image.rect());
  const QRect inWindow = inImage.translated(at - source.topLeft()).intersected(QRect(0, 0, width_, height_));
  if (inWindow.isEmpty()) return;
  const QRect from = inWindow.translated(source.topLeft() - at);

  constexpr std::size_t kHeaderBytes = 24;
  // Strips of a quarter megabyte at most: a strip as large as a request may be
  // would keep a copy of the whole screen in memory after the first full
  // repaint, as large as the picture itself.
  constexpr std::size_t kLargestStripBytes = 256 * 1024;
  const std::size_t rowBytes = static_cast<std::size_t>(from.width()) * 4;
  const int rowsPerRequest = std::max(
      1, static_cast<int>((std::min(largestRequestBytes_, kLargestStripBytes + kHeaderBytes) - kHeaderBytes) / rowBytes));
  for (int top = 0; top < from.height(); top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, from.height() - top);
    rows_.resize(rowBytes * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      const uchar* line = image.constScanLine(from.y() + top + r) + static_cast<std::ptrdiff_t>(from.x()) * 4;
      std::memcpy(rows_.data() + rowBytes * static_cast<std::size_t>(r), line, rowBytes);
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_, static_cast<std::uint16_t>(from.width()),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(inWindow.x()),
                  static_cast<std::int16_t>(inWindow.y() + top), 0, depth_,
                  static_cast<std::uint32_t>(rows_.size()), rows_.data());
  }
}

void X11Picture::ShowArea(const QImage& image, QRect area, QRect drawn) {
  const QRect copied = area.intersected(drawn).intersected(image.rect());
  if (!copied.isEmpty()) PutImage(image, copied, copied.topLeft());
  for (const QRect& rest : QRegion(area).subtracted(QRegion(copied))) FillBlack(rest);
}

void X11Picture::FillBlack(QRect area) {
  const QRect clipped = area.intersected(QRect(0, 0, width_, height_));
  if (clipped.isEmpty()) return;
  const xcb_rectangle_t rectangle{static_cast<std::int16_t>(clipped.x()), static_cast<std::int16_t>(clipped.y()),
                                  static_cast<std::uint16_t>(clipped.width()),
                                  static_cast<std::uint16_t>(clipped.height())};
  xcb_poly_fill_rectangle(connection_, window_, gc_, 1, &rectangle);
}

void X11Picture::Flush() { xcb_flush(connection_); }
