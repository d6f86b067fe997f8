#pragma once

#include <cstdint>
#include <vector>

// What the pixel surface needs to know of a face to place its text by the shared
// pixel rules (display/pixel_rules.h), in the face's own units.
struct FaceMetrics {
  int unitsPerEm = 1000;
  // OS/2 sTypoAscender: where the em box ends above the baseline.
  std::int16_t typoAscender = 880;
  // From one baseline to the next: ascender, descender and line gap.
  int lineHeightUnits = 1448;
};

// One glyph rasterised at the size asked for, in device pixels: how much of
// each pixel its strokes cover (0 to 255), rows top to bottom.
struct GlyphImage {
  int left = 0;  // from the pen position to the leftmost column
  int top = 0;   // from the baseline up to the topmost row
  int width = 0;
  int height = 0;
  int advance = 0;  // how far the pen moves on
  std::vector<std::uint8_t> coverage;
};

// The one thing a platform does for the pixel surface: turning characters into
// coverage, antialiased, from the built-in Japanese font.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;

  virtual FaceMetrics Metrics() const = 0;
  // The glyph of this character with an em of emPx device pixels. A character
  // the face lacks comes back as the face's missing-glyph box, or empty.
  virtual GlyphImage Render(char32_t character, int emPx) = 0;
};
