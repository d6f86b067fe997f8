#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "engine/glyph_table.h"
#include "engine/types.h"

// The board array also carries a mirror of each side's hand: sente's slot k at
// (k, 9), gote's at (k, 6), files 10 and up. The move rules read a piece in hand
// from its mirror cell, so a drop's from-square is an ordinary (file, rank) pair.
inline constexpr int kBoardArrayFiles = 82;  // files 0-81
inline constexpr int kBoardArrayRanks = 11;  // ranks 0-10

struct BoardArray {
  std::array<std::array<Glyph, kBoardArrayRanks>, kBoardArrayFiles> cells{};  // [file][rank]

  Glyph& operator()(int file, int rank) {
    assert(file >= 0 && file < kBoardArrayFiles && rank >= 0 && rank < kBoardArrayRanks);
    return cells[file][rank];
  }
  Glyph operator()(int file, int rank) const {
    assert(file >= 0 && file < kBoardArrayFiles && rank >= 0 && rank < kBoardArrayRanks);
    return cells[file][rank];
  }
  Glyph& operator[](Square sq) { return (*this)(sq.file, sq.rank); }
  Glyph operator[](Square sq) const { return (*this)(sq.file, sq.rank); }
  bool operator==(const BoardArray&) const = default;
};

// Pieces in hand, in the order they were captured, in slots 10 to lastUsedSlot with
// no gaps; 9 means an empty hand. At most 38 pieces, so the last slot stays <= 47.
inline constexpr int kHandListSlots = 100;
inline constexpr std::int16_t kEmptyHandLastSlot = 9;
inline constexpr int kMaxHandLastSlot = kFirstHandSlot + 37;

struct HandList {
  std::array<Glyph, kHandListSlots> slots{};
  std::int16_t lastUsedSlot = kEmptyHandLastSlot;

  int Count() const { return lastUsedSlot - kEmptyHandLastSlot; }
  bool operator==(const HandList&) const = default;
};

// The whole position: a plain value, so tests compare positions and a move can be
// tried on a copy. The candidate lists are scratch space of whoever plays and stay
// out of it, so neither equality nor a copy sees them.
struct EngineState {
  BoardArray board;
  std::array<HandList, 2> hands;  // [SideIndex]
  Side sideToMove = Side::Sente;

  HandList& Hand(Side s) { return hands[SideIndex(s)]; }
  const HandList& Hand(Side s) const { return hands[SideIndex(s)]; }
  Side OpponentToMove() const { return Opponent(sideToMove); }
  bool operator==(const EngineState&) const = default;
};

// Empties both hands, their mirrors and the board, places the initial position and
// gives sente the move.
void SetUpPosition(EngineState& state);

// Appends a piece to the end of the side's hand and to its mirror cell, in the
// side's own unpromoted glyph, as a capture leaves it. A king never reaches a hand.
// Inline because every capture goes through it.
inline void AddToHand(EngineState& state, Side side, PieceKind kind) {
  assert(kind != PieceKind::King);
  HandList& hand = state.Hand(side);
  const int slot = ++hand.lastUsedSlot;
  assert(slot <= kMaxHandLastSlot);
  hand.slots[slot] = UnpromotedGlyph(side, kind);
  state.board(slot, HandMirrorRank(side)) = hand.slots[slot];
}
