#pragma once

#include <cstdint>

// The engine's vocabulary. Files and ranks are numbered as a shogi player reads
// them: file 1 is drawn at the right, rank 1 at the top (gote's back rank).

enum class Side : std::int16_t { Sente = 1, Gote = 2 };

constexpr Side Opponent(Side s) { return s == Side::Sente ? Side::Gote : Side::Sente; }
constexpr int SideIndex(Side s) { return static_cast<int>(s) - 1; }

// The order is fixed by the glyph table: scans over the kinds run from lance to pawn.
enum class PieceKind : std::int16_t {
  Lance = 1,
  Knight = 2,
  Silver = 3,
  Gold = 4,
  King = 5,
  Bishop = 6,
  Rook = 7,
  Pawn = 8,
};
inline constexpr int kKindCount = 8;

inline constexpr int kBoardSize = 9;
inline constexpr int kFirstHandSlot = 10;

// Rank 1 is gote's back rank, so sente promotes on ranks 1-3 and gote on 7-9.
constexpr bool InPromotionZone(Side s, int rank) { return s == Side::Sente ? rank <= 3 : rank >= 7; }

// A hand slot is addressed like a board square, in the same (file, rank) pair: the
// slot number as the file and this rank, so a drop travels as a plain move does.
constexpr int HandMirrorRank(Side s) { return s == Side::Sente ? 9 : 6; }

struct Square {
  std::int16_t file = 0;
  std::int16_t rank = 0;
  bool operator==(const Square&) const = default;
};

constexpr bool IsHandSlot(Square sq) { return sq.file > kBoardSize; }

struct Move {
  Square from;  // for a drop: the hand slot's mirror address
  Square to;    // always a board square
  bool operator==(const Move&) const = default;
  constexpr bool IsDrop() const { return IsHandSlot(from); }
};
