#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/program_texts.h"
#include "engine/types.h"

// Pieces exist only as glyphs. A cell holds a Glyph code that stands for exactly
// one entry of the glyph table, so comparing codes gives the same answers as
// comparing the glyph strings. Code 0 is the empty cell; entry (kind, row) of rows
// 1-4 has code (row - 1) * 8 + kind, which makes side, kind and promotion simple
// arithmetic on the code.
enum class Glyph : std::uint8_t { Empty = 0 };

// Rows: 1 sente, 2 gote, 3 sente promoted, 4 gote promoted; rows 0 and 5 and
// kind 0 stay empty.
struct GlyphTable {
  std::array<std::array<std::string_view, 6>, kKindCount + 1> entries;  // [kind][row]
  constexpr std::string_view operator()(int kind, int row) const { return entries[kind][row]; }
};

inline constexpr GlyphTable kGlyphTable{{{
    {"", "", "", "", "", ""},
    {"", texts::kSenteLance, texts::kGoteLance, texts::kSentePromotedLance, texts::kGotePromotedLance, ""},
    {"", texts::kSenteKnight, texts::kGoteKnight, texts::kSentePromotedKnight, texts::kGotePromotedKnight, ""},
    {"", texts::kSenteSilver, texts::kGoteSilver, texts::kSentePromotedSilver, texts::kGotePromotedSilver, ""},
    {"", texts::kSenteGold, texts::kGoteGold, texts::kSentePromotedGold, texts::kGotePromotedGold, ""},
    {"", texts::kSenteKing, texts::kGoteKing, texts::kSentePromotedKing, texts::kGotePromotedKing, ""},
    {"", texts::kSenteBishop, texts::kGoteBishop, texts::kSentePromotedBishop, texts::kGotePromotedBishop, ""},
    {"", texts::kSenteRook, texts::kGoteRook, texts::kSentePromotedRook, texts::kGotePromotedRook, ""},
    {"", texts::kSentePawn, texts::kGotePawn, texts::kSentePromotedPawn, texts::kGotePromotedPawn, ""},
}}};

constexpr Glyph GlyphAt(PieceKind kind, int row) {
  return static_cast<Glyph>((row - 1) * kKindCount + static_cast<int>(kind));
}
constexpr Glyph UnpromotedGlyph(Side s, PieceKind kind) { return GlyphAt(kind, static_cast<int>(s)); }
constexpr Glyph PromotedGlyph(Side s, PieceKind kind) { return GlyphAt(kind, static_cast<int>(s) + 2); }

constexpr int RowOf(Glyph g) { return (static_cast<int>(g) - 1) / kKindCount + 1; }
constexpr PieceKind KindOf(Glyph g) { return static_cast<PieceKind>((static_cast<int>(g) - 1) % kKindCount + 1); }
constexpr bool IsPromoted(Glyph g) { return RowOf(g) >= 3; }
constexpr Side SideOf(Glyph g) { return RowOf(g) % 2 == 1 ? Side::Sente : Side::Gote; }
constexpr bool IsOwnPiece(Glyph g, Side s) { return g != Glyph::Empty && SideOf(g) == s; }

static_assert(RowOf(GlyphAt(PieceKind::Pawn, 4)) == 4 && KindOf(GlyphAt(PieceKind::Pawn, 4)) == PieceKind::Pawn);
static_assert(SideOf(PromotedGlyph(Side::Gote, PieceKind::Lance)) == Side::Gote);
static_assert(static_cast<int>(GlyphAt(PieceKind::Pawn, 4)) == 32);

// The glyph's text; the empty string for an empty cell.
std::string_view GlyphText(Glyph g);

// The code of the rows 1-4 entry equal to text; Glyph::Empty when none is.
Glyph FindGlyph(std::string_view text);
