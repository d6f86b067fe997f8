#include "reference_rules.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool Empty(const BoardArray& board, int file, int rank) { return board(file, rank) == Glyph::Empty; }

// The path scan in the rule frame, visiting squares in the table's order.
bool PathScan(const BoardArray& board, int fa, int fb, int ta, int tb, bool lance) {
  if (fa == ta) {
    const int hi = lance ? fb - 1 : std::max(fb, tb) - 1;
    const int lo = lance ? tb + 1 : std::min(fb, tb) + 1;
    for (int rank = hi; rank >= lo; --rank) {
      if (!Empty(board, fa, rank)) return false;
    }
    return true;
  }
  if (fb == tb) {
    for (int file = std::max(fa, ta) - 1; file >= std::min(fa, ta) + 1; --file) {
      if (!Empty(board, file, fb)) return false;
    }
    return true;
  }
  const bool opposite = (ta < fa && tb > fb) || (ta > fa && tb < fb);
  int file = std::max(fa, ta) - 1;
  int rank = opposite ? std::min(fb, tb) + 1 : std::max(fb, tb) - 1;
  for (; file > std::min(fa, ta); --file, rank += opposite ? 1 : -1) {
    if (!Empty(board, file, rank)) return false;
  }
  return true;
}

bool Gold(int dx, int dy) {
  return (dx * dx == 1 && dy == 1) || (dx == 0 && dy * dy == 1) || (dx * dx == 1 && dy == 0);
}

bool Accepts(const BoardArray& board, Glyph g, Side s, Square from, int x, int y) {
  const bool sente = s == Side::Sente;
  const int fa = sente ? from.file : x, fb = sente ? from.rank : y;
  const int ta = sente ? x : from.file, tb = sente ? y : from.rank;
  const int dx = ta - fa, dy = fb - tb;
  const bool promoted = RowOf(g) == static_cast<int>(s) + 2;
  auto rook = [&] {
    return dy != 0 ? dx == 0 && PathScan(board, fa, fb, ta, tb, false) : PathScan(board, fa, fb, ta, tb, false);
  };
  auto bishop = [&] { return dx * dx == dy * dy && PathScan(board, fa, fb, ta, tb, false); };
  switch (KindOf(g)) {
    case PieceKind::Pawn:
      return promoted ? Gold(dx, dy) : dx == 0 && dy == 1;
    case PieceKind::Lance:
      return promoted ? Gold(dx, dy) : dx == 0 && dy >= 1 && PathScan(board, fa, fb, ta, tb, true);
    case PieceKind::Knight:
      return promoted ? Gold(dx, dy) : dx * dx == 1 && dy == 2;
    case PieceKind::Silver:
      return promoted ? Gold(dx, dy) : (dx * dx == 1 && dy * dy == 1) || (dx == 0 && dy == 1);
    case PieceKind::Gold:
      return Gold(dx, dy);
    case PieceKind::King:
      return dx * dx <= 1 && dy * dy <= 1;
    case PieceKind::Bishop:
      return promoted && dx * dx <= 2 && dy * dy <= 2 ? true : bishop();
    case PieceKind::Rook:
      return promoted && dx * dx <= 2 && dy * dy <= 2 ? true : rook();
  }
  std::abort();
}

bool AcceptsDrop(const BoardArray& board, Glyph g, Side s, int x, int y) {
  const bool sente = s == Side::Sente;
  const PieceKind kind = KindOf(g);
  if (!Empty(board, x, y)) return false;
  if ((kind == PieceKind::Pawn || kind == PieceKind::Lance) && y == (sente ? 1 : 9)) return false;
  if (kind == PieceKind::Knight && (sente ? y < 3 : y > 7)) return false;
  if (kind == PieceKind::Pawn) {
    for (int rank = 1; rank <= 9; ++rank) {
      if (board(x, rank) == UnpromotedGlyph(s, PieceKind::Pawn)) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<Square> ReferenceDestinations(const BoardArray& board, Side side, Square from) {
  const Glyph g = board[from];
  std::vector<Square> out;
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      if (x == from.file && y == from.rank) continue;
      if (IsOwnPiece(board(x, y), side)) continue;
      const bool ok = from.file > 9 ? AcceptsDrop(board, g, side, x, y) : Accepts(board, g, side, from, x, y);
      if (ok) out.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
  }
  return out;
}
