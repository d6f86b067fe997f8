#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How a surface pixel (0x00RRGGBB in this machine's order) becomes the pixel
// an X server takes, in the bytes of the window's pixmap format:
// - a visual with red, green and blue fields (TrueColor, DirectColor) takes
//   each 8-bit component scaled to its field, rounded, so 5-6-5, 5-5-5,
//   10-10-10 and 8-8-8 pixels in either byte order all show the surface's
//   colours as closely as they can; the bits no field uses are set (a 32-bit
//   window reads them as alpha, so the picture stays opaque);
// - any other visual (PseudoColor and its kin) takes the nearest of a few
//   colours allocated in the window's colormap.
// Pixels take 1, 2, 3 or 4 bytes, in the server's image byte order, which
// need not be this machine's.
class PixelFormat {
 public:
  enum class ByteOrder : std::uint8_t { LeastSignificantFirst, MostSignificantFirst };

  // Null unless the masks are three disjoint runs of 1 to 16 bits within
  // `depth` bits, and bitsPerPixel (8, 16, 24 or 32) holds the depth.
  static std::optional<PixelFormat> FromMasks(std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask,
                                              int depth, int bitsPerPixel, ByteOrder order);

  // A colour a colormap holds, as 0x00RRGGBB, and its pixel.
  struct PaletteColour {
    std::uint32_t rgb;
    std::uint32_t pixel;
  };
  // Null when the palette is empty or bitsPerPixel is not 8, 16, 24 or 32.
  static std::optional<PixelFormat> FromPalette(std::vector<PaletteColour> palette, int bitsPerPixel, ByteOrder order);

  // A DirectColor visual's fields index its colormap, one cell per level of
  // each component. The colour to allocate for the surface's grey (v, v, v),
  // as X's 16-bit components: what a TrueColor visual of these masks shows.
  std::array<std::uint16_t, 3> GreyToAllocate(std::uint8_t v) const;
  // Each field then takes the cell the colormap gave for that grey; a grey
  // that got no pixel takes the nearest one that did. False when none did.
  bool UseColormapCells(const std::array<std::optional<std::uint32_t>, 256>& greyPixels);

  int BytesPerPixel() const { return bytesPerPixel_; }
  // The server's pixel value for a surface colour, as a GC's foreground takes it.
  std::uint32_t Pixel(std::uint32_t rgb) const;
  // Writes `count` surface pixels as BytesPerPixel() * count bytes of image data.
  void ConvertRow(const std::uint32_t* rgb, int count, std::uint8_t* bytes) const;

 private:
  PixelFormat() = default;
  std::uint32_t Nearest(std::uint32_t rgb) const;

  // Each 8-bit component's value in place in its field, the unused bits
  // already in the red one's.
  std::array<std::uint32_t, 256> red_{};
  std::array<std::uint32_t, 256> green_{};
  std::array<std::uint32_t, 256> blue_{};
  std::array<std::uint32_t, 3> masks_{};
  std::vector<PaletteColour> palette_;
  int bytesPerPixel_ = 4;
  ByteOrder order_ = ByteOrder::LeastSignificantFirst;
  // The surface's own layout in the server's order: rows go out unchanged.
  bool verbatim_ = false;
};
