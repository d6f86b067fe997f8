#include "engine/notation.h"

#include <cctype>

namespace {

constexpr char kUsiLetter[kKindCount + 1] = {'?', 'L', 'N', 'S', 'G', 'K', 'B', 'R', 'P'};

char UsiLetter(Glyph g) {
  const char letter = kUsiLetter[static_cast<int>(KindOf(g))];
  return SideOf(g) == Side::Sente ? letter : static_cast<char>(std::tolower(letter));
}

void AppendSquare(std::string& out, Square sq) {
  out += static_cast<char>('0' + sq.file);
  out += static_cast<char>('a' + sq.rank - 1);
}

}  // namespace

std::string ToUsi(const EngineState& state, Move move, bool promoted) {
  std::string out;
  if (move.IsDrop()) {
    out += kUsiLetter[static_cast<int>(KindOf(state.board[move.from]))];
    out += '*';
  } else {
    AppendSquare(out, move.from);
  }
  AppendSquare(out, move.to);
  if (promoted) out += '+';
  return out;
}

std::string ToSfen(const EngineState& state, long long moveNumber) {
  std::string out;
  for (int rank = 1; rank <= kBoardSize; ++rank) {
    if (rank > 1) out += '/';
    int empties = 0;
    for (int file = kBoardSize; file >= 1; --file) {
      const Glyph g = state.board(file, rank);
      if (g == Glyph::Empty) {
        ++empties;
        continue;
      }
      if (empties > 0) out += std::to_string(empties);
      empties = 0;
      if (IsPromoted(g)) out += '+';
      out += UsiLetter(g);
    }
    if (empties > 0) out += std::to_string(empties);
  }
  out += state.sideToMove == Side::Sente ? " b " : " w ";

  constexpr PieceKind kHandOrder[] = {PieceKind::Rook,   PieceKind::Bishop, PieceKind::Gold, PieceKind::Silver,
                                      PieceKind::Knight, PieceKind::Lance,  PieceKind::Pawn};
  std::string hands;
  for (const Side side : {Side::Sente, Side::Gote}) {
    const HandList& hand = state.Hand(side);
    for (const PieceKind kind : kHandOrder) {
      int count = 0;
      for (int slot = kFirstHandSlot; slot <= hand.lastUsedSlot; ++slot) count += KindOf(hand.slots[slot]) == kind;
      if (count == 0) continue;
      if (count > 1) hands += std::to_string(count);
      hands += UsiLetter(UnpromotedGlyph(side, kind));
    }
  }
  out += hands.empty() ? "-" : hands;
  out += ' ';
  out += std::to_string(moveNumber);
  return out;
}
