#include "platform/win32/gdi_glyphs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/win32/memory_font.h"

namespace {

// The OS/2 table's tag as GetFontData wants it: the four letters in file order
// read as a little-endian number.
constexpr DWORD kOs2Tag = 'O' | 'S' << 8 | '/' << 16 | '2' << 24;
// sTypoAscender: a signed 16-bit big-endian value at byte 68 of that table.
constexpr DWORD kTypoAscenderOffset = 68;
// GGO_GRAY8_BITMAP's darkest level.
constexpr unsigned kGdiFullCoverage = 64;
// Any size tells the em square; the face is then made at exactly that size.
constexpr int kProbeEmPx = 64;

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

}  // namespace

GdiGlyphs::GdiGlyphs() : dc_(CreateCompatibleDC(nullptr)) {
  if (dc_ == nullptr) {
    std::fprintf(stderr, "velmoraq: no device context for the glyphs (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return;
  }
  metrics_ = Measure();
}

GdiGlyphs::~GdiGlyphs() {
  // A font still selected into a DC cannot be deleted.
  if (dc_ != nullptr) {
    if (firstFont_ != nullptr) SelectObject(dc_, firstFont_);
    DeleteDC(dc_);
  }
  for (const auto& [emPx, font] : fonts_) DeleteObject(font);
}

bool GdiGlyphs::Select(int emPx) {
  if (dc_ == nullptr) return false;
  if (emPx == selectedEm_) return true;
  auto found = fonts_.find(emPx);
  if (found == fonts_.end()) {
    HFONT font = CreateBuiltInFont(emPx);
    if (font == nullptr) return false;
    found = fonts_.emplace(emPx, font).first;
  }
  const HGDIOBJ previous = SelectObject(dc_, found->second);
  if (previous == nullptr || previous == HGDI_ERROR) return false;
  if (firstFont_ == nullptr) firstFont_ = previous;
  selectedEm_ = emPx;
  return true;
}

FaceMetrics GdiGlyphs::Measure() {
  FaceMetrics metrics;
  OUTLINETEXTMETRICW outline{};
  outline.otmSize = sizeof(outline);
  if (!Select(kProbeEmPx) || GetOutlineTextMetricsW(dc_, sizeof(outline), &outline) == 0 || outline.otmEMSquare == 0) {
    std::fprintf(stderr, "velmoraq: the built-in font's metrics could not be read\n");
    return metrics;
  }
  const int unitsPerEm = static_cast<int>(outline.otmEMSquare);
  // At an em of the em square, GDI's pixels are the font's own units.
  if (!Select(unitsPerEm) || GetOutlineTextMetricsW(dc_, sizeof(outline), &outline) == 0) {
    std::fprintf(stderr, "velmoraq: the built-in font's metrics could not be read\n");
    return metrics;
  }
  metrics.unitsPerEm = unitsPerEm;
  // The horizontal header's line (GDI's "Mac" metrics), as FreeType measures
  // a face's height, so that every front end spaces lines alike; otmAscent and
  // otmDescent are the typographic ones, which bound only the em box.
  metrics.lineHeightUnits = outline.otmMacAscent - outline.otmMacDescent + static_cast<int>(outline.otmMacLineGap);
  unsigned char ascender[2] = {};
  if (GetFontData(dc_, kOs2Tag, kTypoAscenderOffset, ascender, sizeof ascender) == sizeof ascender) {
    metrics.typoAscender = static_cast<std::int16_t>(ascender[0] << 8 | ascender[1]);
  } else {
    // A face without an OS/2 table: GDI's own ascent stands in.
    metrics.typoAscender = static_cast<std::int16_t>(outline.otmAscent);
  }
  // A face made at the em square (a thousand pixels or more) serves no text.
  if (unitsPerEm != kProbeEmPx && Select(kProbeEmPx)) {
    DeleteObject(fonts_.at(unitsPerEm));
    fonts_.erase(unitsPerEm);
  }
  return metrics;
}

GlyphImage GdiGlyphs::Render(char32_t character, int emPx) {
  GlyphImage glyph;
  if (!Select(std::max(emPx, 1))) return glyph;
  // GDI takes one UTF-16 unit; a character beyond it is one the face lacks and
  // gets the face's missing-glyph box, glyph 0.
  UINT format = GGO_GRAY8_BITMAP;
  UINT code = static_cast<UINT>(character);
  if (character > 0xFFFF) {
    format |= GGO_GLYPH_INDEX;
    code = 0;
  }
  GLYPHMETRICS metrics{};
  const DWORD size = GetGlyphOutlineW(dc_, code, format, &metrics, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR) return glyph;
  glyph.advance = metrics.gmCellIncX;
  // A blank reports a black box of one pixel but no bitmap.
  if (size == 0) return glyph;
  std::vector<std::uint8_t> levels(size);
  if (GetGlyphOutlineW(dc_, code, format, &metrics, size, levels.data(), &kIdentity) == GDI_ERROR) return glyph;

  const int width = static_cast<int>(metrics.gmBlackBoxX);
  const int height = static_cast<int>(metrics.gmBlackBoxY);
  // Rows of the bitmap start on four-byte boundaries.
  const std::size_t pitch = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  if (width <= 0 || height <= 0 || pitch * static_cast<std::size_t>(height) > levels.size()) return glyph;
  glyph.left = metrics.gmptGlyphOrigin.x;
  glyph.top = metrics.gmptGlyphOrigin.y;
  glyph.width = width;
  glyph.height = height;
  glyph.coverage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* from = levels.data() + pitch * static_cast<std::size_t>(row);
    std::uint8_t* to = glyph.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    for (int column = 0; column < width; ++column) {
      const unsigned level = std::min<unsigned>(from[column], kGdiFullCoverage);
      to[column] = static_cast<std::uint8_t>((level * 255 + kGdiFullCoverage / 2) / kGdiFullCoverage);
    }
  }
  return glyph;
}
