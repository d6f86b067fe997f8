#include "engine/glyph_table.h"

std::string_view GlyphText(Glyph g) {
  if (g == Glyph::Empty) return {};
  return kGlyphTable(static_cast<int>(KindOf(g)), RowOf(g));
}

Glyph FindGlyph(std::string_view text) {
  if (text.empty()) return Glyph::Empty;
  for (int kind = 1; kind <= kKindCount; ++kind) {
    for (int row = 1; row <= 4; ++row) {
      if (kGlyphTable(kind, row) == text) return GlyphAt(static_cast<PieceKind>(kind), row);
    }
  }
  return Glyph::Empty;
}
