#pragma once

#include <cstdint>
#include <optional>

// How a surface pixel (0x00RRGGBB in this machine's order) becomes the four
// bytes of a 32-bit pixel an X server takes: each 8-bit component moved to its
// field of the window's visual, the bits no field uses set (a 32-bit window
// reads them as alpha, so the picture stays opaque), and the bytes in the
// server's image byte order, which need not be this machine's.
class PixelFormat {
 public:
  enum class ByteOrder : std::uint8_t { LeastSignificantFirst, MostSignificantFirst };

  // Null unless the masks are three disjoint 8-bit fields within `depth` bits,
  // and depth is 24 or 32: the only pixels the surface's colours fit exactly.
  static std::optional<PixelFormat> FromMasks(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                                              int depth, ByteOrder order);

  // The server's pixel value for a surface colour, as a GC's foreground takes it.
  std::uint32_t Pixel(std::uint32_t rgb) const;
  // Writes `count` surface pixels as 4 * count bytes of image data.
  void ConvertRow(const std::uint32_t* rgb, int count, std::uint8_t* bytes) const;

 private:
  PixelFormat() = default;

  int redShift_ = 16;
  int greenShift_ = 8;
  int blueShift_ = 0;
  std::uint32_t unusedBits_ = 0;
  ByteOrder order_ = ByteOrder::LeastSignificantFirst;
  // The surface's own layout in the server's order: rows go out unchanged.
  bool verbatim_ = false;
};
