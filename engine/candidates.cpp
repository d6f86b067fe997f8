#include "engine/candidates.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdlib>

namespace {

// A list holds every square of the board, so the destinations and the board's
// from-squares cannot overflow it; only the hand's from-squares, which come on
// top, are checked, before they are written.
static_assert(kCandidateCapacity >= kBoardSize * kBoardSize);

// Destinations are gathered as bits of an 81-square set, bit (x - 1) * 9 + (y - 1),
// and written out in bit order, which is the file-then-rank order of the listing.
// Generating outward from the piece visits a handful of squares instead of testing
// all 80 against the rule, and gives the same list.
class SquareSet {
 public:
  void Add(int x, int y) {
    const int bit = (x - 1) * kBoardSize + (y - 1);
    words_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }

  int WriteTo(CandidateList& c) const {
    int m = 0;
    for (int w = 0; w < 2; ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        const int bit = w * 64 + std::countr_zero(bits);
        c.toFile[m] = static_cast<std::int16_t>(bit / kBoardSize + 1);
        c.toRank[m] = static_cast<std::int16_t>(bit % kBoardSize + 1);
        ++m;
      }
    }
    return m;
  }

 private:
  std::uint64_t words_[2] = {0, 0};
};

// Steps as (file change, forward change); forward is toward rank 1 for sente and
// toward rank 9 for gote. Every rule is symmetric in the file change.
struct Step {
  int dx;
  int forward;
};

constexpr Step kPawnSteps[] = {{0, 1}};
constexpr Step kKnightSteps[] = {{-1, 2}, {1, 2}};
constexpr Step kSilverSteps[] = {{-1, 1}, {0, 1}, {1, 1}, {-1, -1}, {1, -1}};
constexpr Step kGoldSteps[] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {0, -1}};
constexpr Step kKingSteps[] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr Step kDiagonals[] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
constexpr Step kOrthogonals[] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
constexpr Step kLanceRays[] = {{0, 1}};

constexpr bool OnBoard(int x, int y) { return x >= 1 && x <= kBoardSize && y >= 1 && y <= kBoardSize; }

template <std::size_t N>
void AddSteps(SquareSet& set, const BoardArray& board, Side side, Square from, const Step (&steps)[N]) {
  const int towardRankOne = side == Side::Sente ? -1 : 1;
  for (const Step step : steps) {
    const int x = from.file + step.dx;
    const int y = from.rank + towardRankOne * step.forward;
    if (OnBoard(x, y) && !IsOwnPiece(board(x, y), side)) set.Add(x, y);
  }
}

// Slides until the edge or the first piece; an opponent's piece is taken and
// blocks what lies behind it.
template <std::size_t N>
void AddRays(SquareSet& set, const BoardArray& board, Side side, Square from, const Step (&rays)[N]) {
  const int towardRankOne = side == Side::Sente ? -1 : 1;
  for (const Step ray : rays) {
    int x = from.file + ray.dx;
    int y = from.rank + towardRankOne * ray.forward;
    for (; OnBoard(x, y); x += ray.dx, y += towardRankOne * ray.forward) {
      const Glyph there = board(x, y);
      if (there == Glyph::Empty) {
        set.Add(x, y);
        continue;
      }
      if (!IsOwnPiece(there, side)) set.Add(x, y);
      break;
    }
  }
}

void AddBoardMoves(SquareSet& set, const BoardArray& board, Glyph piece, Side side, Square from) {
  const bool promoted = IsPromoted(piece);
  switch (KindOf(piece)) {
    case PieceKind::Pawn:
      return promoted ? AddSteps(set, board, side, from, kGoldSteps) : AddSteps(set, board, side, from, kPawnSteps);
    case PieceKind::Lance:
      return promoted ? AddSteps(set, board, side, from, kGoldSteps) : AddRays(set, board, side, from, kLanceRays);
    case PieceKind::Knight:
      return promoted ? AddSteps(set, board, side, from, kGoldSteps) : AddSteps(set, board, side, from, kKnightSteps);
    case PieceKind::Silver:
      return promoted ? AddSteps(set, board, side, from, kGoldSteps) : AddSteps(set, board, side, from, kSilverSteps);
    case PieceKind::Gold:
      return AddSteps(set, board, side, from, kGoldSteps);
    case PieceKind::King:
      return AddSteps(set, board, side, from, kKingSteps);
    case PieceKind::Bishop:
      if (promoted) AddSteps(set, board, side, from, kOrthogonals);
      return AddRays(set, board, side, from, kDiagonals);
    case PieceKind::Rook:
      if (promoted) AddSteps(set, board, side, from, kDiagonals);
      return AddRays(set, board, side, from, kOrthogonals);
  }
  std::abort();
}

// 1. A drop never captures. 2. A pawn or lance never lands on the far rank, a knight
// never on the last two. 3. No second own unpromoted pawn on a file.
void AddDrops(SquareSet& set, const BoardArray& board, Glyph piece, Side side) {
  const bool sente = side == Side::Sente;
  const PieceKind kind = KindOf(piece);
  // The far ranks from which the piece could never move again.
  const int barredRanks = kind == PieceKind::Knight ? 2 : (kind == PieceKind::Pawn || kind == PieceKind::Lance) ? 1 : 0;
  const int firstRank = sente ? 1 + barredRanks : 1;
  const int lastRank = sente ? kBoardSize : kBoardSize - barredRanks;
  const Glyph ownPawn = UnpromotedGlyph(side, PieceKind::Pawn);
  for (int x = 1; x <= kBoardSize; ++x) {
    if (kind == PieceKind::Pawn) {
      bool fileHasPawn = false;
      for (int y = 1; y <= kBoardSize; ++y) fileHasPawn |= board(x, y) == ownPawn;
      if (fileHasPawn) continue;
    }
    for (int y = firstRank; y <= lastRank; ++y) {
      if (board(x, y) == Glyph::Empty) set.Add(x, y);
    }
  }
}

}  // namespace

void CollectFromSquares(const EngineState& state, Side side, CandidateList& lists) {
  int n = 0;
  for (int file = 1; file <= kBoardSize; ++file) {
    for (int rank = 1; rank <= kBoardSize; ++rank) {
      if (IsOwnPiece(state.board(file, rank), side)) {
        lists.fromFile[n] = static_cast<std::int16_t>(file);
        lists.fromRank[n] = static_cast<std::int16_t>(rank);
        ++n;
      }
    }
  }
  // Every piece in hand is a from-square of its own, whatever it is.
  const int lastSlot = state.Hand(side).lastUsedSlot;
  assert(n + (lastSlot - kFirstHandSlot + 1) <= kCandidateCapacity);
  for (int slot = kFirstHandSlot; slot <= lastSlot; ++slot) {
    lists.fromFile[n] = static_cast<std::int16_t>(slot);
    lists.fromRank[n] = static_cast<std::int16_t>(HandMirrorRank(side));
    ++n;
  }
  lists.fromCount = static_cast<std::int16_t>(n);
}

void CollectDestinations(const EngineState& state, Side side, Square from, CandidateList& lists) {
  const BoardArray& board = state.board;
  const Glyph piece = board[from];
  assert(IsOwnPiece(piece, side));
  SquareSet destinations;
  if (IsHandSlot(from)) {
    AddDrops(destinations, board, piece, side);
  } else {
    AddBoardMoves(destinations, board, piece, side, from);
  }
  const int m = destinations.WriteTo(lists);
  lists.toCount = static_cast<std::int16_t>(m);
}
