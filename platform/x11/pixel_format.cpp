#include "platform/x11/pixel_format.h"

#include <bit>
#include <cstring>

namespace {

// Where an 8-bit field starts, or -1 when the mask is not one.
int FieldShift(std::uint32_t mask) {
  if (mask == 0) return -1;
  const int shift = std::countr_zero(mask);
  return mask >> shift == 0xFF ? shift : -1;
}

}  // namespace

std::optional<PixelFormat> PixelFormat::FromMasks(std::uint32_t redMask, std::uint32_t greenMask,
                                                  std::uint32_t blueMask, int depth, ByteOrder order) {
  if (depth != 24 && depth != 32) return std::nullopt;
  const std::uint32_t depthBits = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  const std::uint32_t fields = redMask | greenMask | blueMask;
  const bool disjoint = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
  PixelFormat format;
  format.redShift_ = FieldShift(redMask);
  format.greenShift_ = FieldShift(greenMask);
  format.blueShift_ = FieldShift(blueMask);
  if (!disjoint || (fields & ~depthBits) != 0 || format.redShift_ < 0 || format.greenShift_ < 0 ||
      format.blueShift_ < 0) {
    return std::nullopt;
  }
  format.unusedBits_ = depthBits & ~fields;
  format.order_ = order;
  const ByteOrder native =
      std::endian::native == std::endian::little ? ByteOrder::LeastSignificantFirst : ByteOrder::MostSignificantFirst;
  format.verbatim_ = format.redShift_ == 16 && format.greenShift_ == 8 && format.blueShift_ == 0 &&
                     format.unusedBits_ == 0 && order == native;
  return format;
}

std::uint32_t PixelFormat::Pixel(std::uint32_t rgb) const {
  return ((rgb >> 16 & 0xFFu) << redShift_) | ((rgb >> 8 & 0xFFu) << greenShift_) | ((rgb & 0xFFu) << blueShift_) |
         unusedBits_;
}

void PixelFormat::ConvertRow(const std::uint32_t* rgb, int count, std::uint8_t* bytes) const {
  if (verbatim_) {
    std::memcpy(bytes, rgb, static_cast<std::size_t>(count) * 4);
    return;
  }
  const bool lsbFirst = order_ == ByteOrder::LeastSignificantFirst;
  for (int i = 0; i < count; ++i, bytes += 4) {
    const std::uint32_t pixel = Pixel(rgb[i]);
    for (int b = 0; b < 4; ++b) {
      const int shift = lsbFirst ? 8 * b : 8 * (3 - b);
      bytes[b] = static_cast<std::uint8_t>(pixel >> shift);
    }
  }
}
