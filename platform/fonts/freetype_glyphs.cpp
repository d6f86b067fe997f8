#include "platform/fonts/freetype_glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The display prints at 17 points, 23 pixels, and a surface believes pixel
// ratios up to 16: ems reach 368 device pixels. Past this, a nonsense size
// would only fill the surface's glyph cache with megabytes per character.
constexpr int kLargestEmPx = 1024;

void ReportNoText(const char* what, FT_Error error) {
  std::fprintf(stderr, "velmoraq: %s (FreeType error 0x%02X); no text is shown\n", what, static_cast<unsigned>(error));
}

FaceMetrics ReadMetrics(FT_Face face) {
  FaceMetrics metrics;
  if (face->units_per_EM == 0) return metrics;
  metrics.unitsPerEm = face->units_per_EM;
  // sTypoAscender, not the face's ascent: see EmAscentPixels.
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  metrics.typoAscender = os2 != nullptr && os2->version != 0xFFFF ? os2->sTypoAscender : face->ascender;
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  metrics.lineHeightUnits = hhea != nullptr ? hhea->Ascender - hhea->Descender + hhea->Line_Gap : face->height;
  return metrics;
}

// Half an em below the CJK blocks and a whole one from them on, as Japanese
// faces set them, so that centred and following text keep their places.
GlyphImage BlankGlyph(char32_t character, int emPx) {
  GlyphImage blank;
  blank.advance = character < 0x2E80 ? (emPx + 1) / 2 : emPx;
  return blank;
}

}  // namespace

FreeTypeGlyphs::FreeTypeGlyphs(std::span<const std::uint8_t> font) {
  FT_Error error = FT_Init_FreeType(&library_);
  if (error != 0) {
    library_ = nullptr;
    ReportNoText("FreeType did not start", error);
    return;
  }
  error = FT_New_Memory_Face(library_, font.data(), static_cast<FT_Long>(font.size()), 0, &face_);
  if (error == 0 && (face_->charmap == nullptr || face_->charmap->encoding != FT_ENCODING_UNICODE)) {
    // The characters are looked up by their Unicode values; a face without a
    // Unicode map would give every one of them its missing-glyph box.
    FT_Done_Face(face_);
    error = FT_Err_Invalid_CharMap_Handle;
  }
  if (error != 0) {
    face_ = nullptr;
    ReportNoText("the built-in Japanese font could not be opened", error);
    return;
  }
  metrics_ = ReadMetrics(face_);
}

FreeTypeGlyphs::~FreeTypeGlyphs() {
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

unsigned FreeTypeGlyphs::GlyphIndex(char32_t character) const {
  return face_ == nullptr ? 0 : FT_Get_Char_Index(face_, character);
}

FaceMetrics FreeTypeGlyphs::Metrics() const { return metrics_; }

GlyphImage FreeTypeGlyphs::Render(char32_t character, int emPx) {
  emPx = std::clamp(emPx, 1, kLargestEmPx);
  if (face_ == nullptr) return BlankGlyph(character, emPx);
  if (emPx != sizePx_) {
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(emPx)) != 0) return BlankGlyph(character, emPx);
    sizePx_ = emPx;
  }
  // A character the face lacks is glyph 0, the face's missing-glyph box.
  const FT_UInt index = FT_Get_Char_Index(face_, character);
  if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0 || FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return BlankGlyph(character, emPx);
  }
  const FT_GlyphSlot slot = face_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  GlyphImage image;
  image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  // A blank has no rows; anything but 8-bit grey is not what was asked for.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return image;
  image.left = slot->bitmap_left;
  image.top = slot->bitmap_top;
  image.width = static_cast<int>(bitmap.width);
  image.height = static_cast<int>(bitmap.rows);
  image.coverage.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // The pitch steps from one row down to the next and may be wider than the
  // row. When it is negative, the rows lie bottom first from the buffer's start.
  const std::ptrdiff_t pitch = bitmap.pitch;
  const unsigned char* topRow = bitmap.buffer + (pitch < 0 ? -pitch * (image.height - 1) : 0);
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(image.coverage.data() + static_cast<std::size_t>(row) * image.width, topRow + row * pitch,
                static_cast<std::size_t>(image.width));
  }
  return image;
}
