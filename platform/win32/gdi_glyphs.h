#pragma once

#include <windows.h>

#include <map>

#include "display/glyph_source.h"

// The pixel surface's glyphs on Windows: the built-in Japanese font
// (memory_font.h) rasterised by GDI into 65 levels of grey, in a memory DC of
// its own, at the em the surface asks for.
class GdiGlyphs final : public GlyphSource {
 public:
  GdiGlyphs();
  ~GdiGlyphs() override;
  GdiGlyphs(const GdiGlyphs&) = delete;
  GdiGlyphs& operator=(const GdiGlyphs&) = delete;

  FaceMetrics Metrics() const override { return metrics_; }
  GlyphImage Render(char32_t character, int emPx) override;

 private:
  // Selects the face at this em into the DC, made once per size.
  bool Select(int emPx);
  FaceMetrics Measure();

  HDC dc_ = nullptr;
  HGDIOBJ firstFont_ = nullptr;
  // A surface asks for one or two sizes per density it meets.
  std::map<int, HFONT> fonts_;
  int selectedEm_ = 0;
  FaceMetrics metrics_;
};
