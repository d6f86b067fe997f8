#include "platform/x11/pixel_format.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

struct Field {
  int shift = 0;
  int bits = 0;
};

// Where a field of 1 to 16 bits starts and how wide it is, or none when the
// mask is not one run of bits.
std::optional<Field> FieldOf(std::uint32_t mask) {
  if (mask == 0) return std::nullopt;
  const int shift = std::countr_zero(mask);
  const std::uint32_t run = mask >> shift;
  if ((run & (run + 1)) != 0) return std::nullopt;
  const int bits = std::popcount(run);
  if (bits > 16) return std::nullopt;
  return Field{shift, bits};
}

// An 8-bit component scaled to a field's levels, rounded to the nearest: the
// reverse of what the server does to show the field, so 255 stays full on.
std::uint32_t Level(std::uint32_t v, int bits) {
  const std::uint32_t top = (1u << bits) - 1;
  return (v * top + 127) / 255;
}

bool HoldsPixels(int bitsPerPixel) {
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

int Distance(std::uint32_t a, std::uint32_t b) {
  const auto component = [&](int shift) {
    const int d = static_cast<int>(a >> shift & 0xFFu) - static_cast<int>(b >> shift & 0xFFu);
    return d * d;
  };
  return component(16) + component(8) + component(0);
}

// Calls convert(rgb) for each pixel and stores the results as kBytes bytes in
// the given order; fixed sizes let the compiler merge the bytes into one store.
template <int kBytes, bool kLsbFirst, typename Convert>
void StoreRow(const std::uint32_t* rgb, int count, std::uint8_t* bytes, Convert convert) {
  for (int i = 0; i < count; ++i, bytes += kBytes) {
    const std::uint32_t pixel = convert(rgb[i]);
    for (int b = 0; b < kBytes; ++b) {
      bytes[b] = static_cast<std::uint8_t>(pixel >> (kLsbFirst ? 8 * b : 8 * (kBytes - 1 - b)));
    }
  }
}

template <typename Convert>
void StoreRow(int bytesPerPixel, bool lsbFirst, const std::uint32_t* rgb, int count, std::uint8_t* bytes,
              Convert convert) {
  switch (bytesPerPixel * 2 + (lsbFirst ? 1 : 0)) {
    case 2:
    case 3:
      return StoreRow<1, true>(rgb, count, bytes, convert);
    case 4:
      return StoreRow<2, false>(rgb, count, bytes, convert);
    case 5:
      return StoreRow<2, true>(rgb, count, bytes, convert);
    case 6:
      return StoreRow<3, false>(rgb, count, bytes, convert);
    case 7:
      return StoreRow<3, true>(rgb, count, bytes, convert);
    case 8:
      return StoreRow<4, false>(rgb, count, bytes, convert);
    default:
      return StoreRow<4, true>(rgb, count, bytes, convert);
  }
}

}  // namespace

std::optional<PixelFormat> PixelFormat::FromMasks(std::uint32_t redMask, std::uint32_t greenMask,
                                                  std::uint32_t blueMask, int depth, int bitsPerPixel,
                                                  ByteOrder order) {
  if (!HoldsPixels(bitsPerPixel) || depth < 1 || depth > bitsPerPixel) return std::nullopt;
  const std::uint32_t depthBits = depth == 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  const std::uint32_t fields = redMask | greenMask | blueMask;
  const bool disjoint = (redMask & greenMask) == 0 && (redMask & blueMask) == 0 && (greenMask & blueMask) == 0;
  const std::optional<Field> red = FieldOf(redMask);
  const std::optional<Field> green = FieldOf(greenMask);
  const std::optional<Field> blue = FieldOf(blueMask);
  if (!disjoint || (fields & ~depthBits) != 0 || !red || !green || !blue) return std::nullopt;

  PixelFormat format;
  const std::uint32_t unusedBits = depthBits & ~fields;
  for (std::uint32_t v = 0; v < 256; ++v) {
    format.red_[v] = Level(v, red->bits) << red->shift | unusedBits;
    format.green_[v] = Level(v, green->bits) << green->shift;
    format.blue_[v] = Level(v, blue->bits) << blue->shift;
  }
  format.masks_ = {redMask, greenMask, blueMask};
  format.bytesPerPixel_ = bitsPerPixel / 8;
  format.order_ = order;
  const ByteOrder native =
      std::endian::native == std::endian::little ? ByteOrder::LeastSignificantFirst : ByteOrder::MostSignificantFirst;
  format.verbatim_ = redMask == 0xFF0000 && greenMask == 0x00FF00 && blueMask == 0x0000FF && unusedBits == 0 &&
                     bitsPerPixel == 32 && order == native;
  return format;
}

std::optional<PixelFormat> PixelFormat::FromPalette(std::vector<PaletteColour> palette, int bitsPerPixel,
                                                    ByteOrder order) {
  if (palette.empty() || !HoldsPixels(bitsPerPixel)) return std::nullopt;
  PixelFormat format;
  format.palette_ = std::move(palette);
  format.bytesPerPixel_ = bitsPerPixel / 8;
  format.order_ = order;
  return format;
}

std::array<std::uint16_t, 3> PixelFormat::GreyToAllocate(std::uint8_t v) const {
  const std::array<std::uint32_t, 3> placed = {red_[v], green_[v], blue_[v]};
  std::array<std::uint16_t, 3> colour{};
  for (std::size_t c = 0; c < 3; ++c) {
    const int shift = std::countr_zero(masks_[c]);
    const std::uint32_t top = masks_[c] >> shift;
    const std::uint32_t level = (placed[c] & masks_[c]) >> shift;
    colour[c] = static_cast<std::uint16_t>((level * 65535u + top / 2) / top);
  }
  return colour;
}

bool PixelFormat::UseColormapCells(const std::array<std::optional<std::uint32_t>, 256>& greyPixels) {
  const std::uint32_t unusedBits = red_[0] & ~masks_[0];
  std::array<std::uint32_t, 256> pixels{};
  for (int v = 0; v < 256; ++v) {
    // Outwards from v, the darker one first.
    std::optional<std::uint32_t> found;
    for (int step = 0; step < 256 && !found; ++step) {
      const int darker = v - step;
      const int lighter = v + step;
      if (darker >= 0 && greyPixels[static_cast<std::size_t>(darker)]) {
        found = greyPixels[static_cast<std::size_t>(darker)];
      } else if (lighter < 256 && greyPixels[static_cast<std::size_t>(lighter)]) {
        found = greyPixels[static_cast<std::size_t>(lighter)];
      }
    }
    if (!found) return false;
    pixels[static_cast<std::size_t>(v)] = *found;
  }
  for (std::size_t v = 0; v < 256; ++v) {
    red_[v] = (pixels[v] & masks_[0]) | unusedBits;
    green_[v] = pixels[v] & masks_[1];
    blue_[v] = pixels[v] & masks_[2];
  }
  verbatim_ = false;
  return true;
}

std::uint32_t PixelFormat::Nearest(std::uint32_t rgb) const {
  const PaletteColour* best = &palette_.front();
  for (const PaletteColour& colour : palette_) {
    if (Distance(colour.rgb, rgb) < Distance(best->rgb, rgb)) best = &colour;
  }
  return best->pixel;
}

std::uint32_t PixelFormat::Pixel(std::uint32_t rgb) const {
  if (!palette_.empty()) return Nearest(rgb);
  return red_[rgb >> 16 & 0xFFu] | green_[rgb >> 8 & 0xFFu] | blue_[rgb & 0xFFu];
}

void PixelFormat::ConvertRow(const std::uint32_t* rgb, int count, std::uint8_t* bytes) const {
  if (verbatim_) {
    std::memcpy(bytes, rgb, static_cast<std::size_t>(count) * 4);
    return;
  }
  const bool lsbFirst = order_ == ByteOrder::LeastSignificantFirst;
  if (palette_.empty()) {
    StoreRow(bytesPerPixel_, lsbFirst, rgb, count, bytes,
             [this](std::uint32_t c) { return red_[c >> 16 & 0xFFu] | green_[c >> 8 & 0xFFu] | blue_[c & 0xFFu]; });
    return;
  }
  // A dialog's rows are long runs of one colour: the search runs once a run.
  std::uint32_t lastRgb = 0xFFFFFFFFu;
  std::uint32_t lastPixel = 0;
  StoreRow(bytesPerPixel_, lsbFirst, rgb, count, bytes, [&](std::uint32_t c) {
    c &= 0xFFFFFFu;
    if (c != lastRgb) {
      lastRgb = c;
      lastPixel = Nearest(c);
    }
    return lastPixel;
  });
}
