#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/x11/pixel_format.h"

// The whole picture shrunk to toWidth x toHeight, for a window smaller than
// the layout region (a settings program's preview). Each source column and row
// belongs to exactly one of the result's, and a result pixel is the mean of its
// block, so a one-pixel grid line fades but never vanishes. Rows of `width`
// pixels; toWidth and toHeight from 1 up to the source's own size.
std::vector<std::uint32_t> ShrinkPicture(const std::uint32_t* pixels, int width, int height, int toWidth, int toHeight);

// Puts 32-bit 0x00RRGGBB pixels into a window at (0, 0), in strips that fit the
// server's largest request, converted to the window's pixel format.
class PreviewPicture {
 public:
  // Null when the window's pixels are not ones the surface's can be copied into.
  static std::unique_ptr<PreviewPicture> ForWindow(xcb_connection_t* connection, xcb_window_t window);

  void Put(const std::vector<std::uint32_t>& pixels, int width, int height);

 private:
  PreviewPicture(xcb_connection_t* connection, xcb_window_t window, PixelFormat format, std::uint8_t depth);

  xcb_connection_t* connection_;
  xcb_window_t window_;
  PixelFormat format_;
  std::uint8_t depth_;
  xcb_gcontext_t gc_;
  std::vector<std::uint8_t> rows_;
};
