#include "engine/engine_state.h"

namespace {

// The back rank of either side, file 9 to file 1 as the table lays it out; the
// king sits alone on file 5.
constexpr PieceKind kBackRank[] = {PieceKind::Lance,  PieceKind::Knight, PieceKind::Silver,
                                   PieceKind::Gold,   PieceKind::King,   PieceKind::Gold,
                                   PieceKind::Silver, PieceKind::Knight, PieceKind::Lance};

}  // namespace

void SetUpPosition(EngineState& state) {
  state.sideToMove = Side::Sente;
  for (HandList& hand : state.hands) hand = HandList{};
  // Files 1 to 81, ranks 1 to 9: the squares and every hand mirror cell.
  for (int file = 1; file < kBoardArrayFiles; ++file) {
    for (int rank = 1; rank <= kBoardSize; ++rank) state.board(file, rank) = Glyph::Empty;
  }

  for (int file = 1; file <= kBoardSize; ++file) {
    const PieceKind kind = kBackRank[kBoardSize - file];
    state.board(file, 9) = UnpromotedGlyph(Side::Sente, kind);
    state.board(file, 7) = UnpromotedGlyph(Side::Sente, PieceKind::Pawn);
    state.board(file, 1) = UnpromotedGlyph(Side::Gote, kind);
    state.board(file, 3) = UnpromotedGlyph(Side::Gote, PieceKind::Pawn);
  }
  state.board(8, 8) = UnpromotedGlyph(Side::Sente, PieceKind::Bishop);
  state.board(2, 8) = UnpromotedGlyph(Side::Sente, PieceKind::Rook);
  state.board(2, 2) = UnpromotedGlyph(Side::Gote, PieceKind::Bishop);
  state.board(8, 2) = UnpromotedGlyph(Side::Gote, PieceKind::Rook);
}
