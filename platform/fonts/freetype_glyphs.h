#pragma once

#include <cstdint>
#include <span>

#include "display/glyph_source.h"
#include "platform/fonts/embedded_font.h"

// FreeType's handles, so that only freetype_glyphs.cpp sees FreeType's headers.
struct FT_LibraryRec_;
struct FT_FaceRec_;

// The glyph source of the Linux front ends: FreeType alone, antialiased, on the
// font built into the program. Nothing is looked up on the system, so every
// desktop shows the same glyphs, Japanese or not.
//
// A font that cannot be opened is reported once on stderr; the source then
// gives blank glyphs that still move the pen, so the saver runs on, without text.
class FreeTypeGlyphs final : public GlyphSource {
 public:
  // The font's bytes must outlive the source: FreeType reads them as it goes.
  explicit FreeTypeGlyphs(std::span<const std::uint8_t> font = EmbeddedJapaneseFont());
  ~FreeTypeGlyphs() override;
  FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
  FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

  bool IsOpen() const { return face_ != nullptr; }
  // The face's own glyph for this character; 0 (the missing-glyph box) when it
  // has none or no face is open.
  unsigned GlyphIndex(char32_t character) const;

  FaceMetrics Metrics() const override;
  GlyphImage Render(char32_t character, int emPx) override;

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
  FaceMetrics metrics_;
  int sizePx_ = 0;  // the size the face is set to; 0 before the first glyph
};
