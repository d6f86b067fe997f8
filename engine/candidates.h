#pragma once

#include <array>
#include <cstdint>

#include "engine/engine_state.h"

// No list ever holds more than 79 entries (a drop with only the two kings on the
// board); a capacity of 100 leaves room to spare.
inline constexpr int kCandidateCapacity = 100;

// Scratch space for choosing a move, owned by whoever plays and kept apart from
// the position: what it holds says nothing about the game.
struct CandidateList {
  std::array<std::int16_t, kCandidateCapacity> fromFile{};
  std::array<std::int16_t, kCandidateCapacity> fromRank{};
  std::array<std::int16_t, kCandidateCapacity> toFile{};
  std::array<std::int16_t, kCandidateCapacity> toRank{};
  std::int16_t fromCount = 0;
  std::int16_t toCount = 0;

  Square From(int k) const { return {fromFile[k], fromRank[k]}; }
  Square To(int k) const { return {toFile[k], toRank[k]}; }
};

// Where the side to move can move from: its board pieces in file-then-rank order
// (file 1 first, rank 1 first within a file), then every hand slot 10..last in
// order, each at its mirror address. Fills the from lists and the from-count.
void CollectFromSquares(const EngineState& state, Side side, CandidateList& lists);

// Every square the piece on `from` (a board square or a hand mirror cell) may be
// placed on, in file-then-rank order. Shogi moves without any notion of check:
// captures of any piece, the king included, are listed. Fills the to lists and the
// to-count, which may be 0.
void CollectDestinations(const EngineState& state, Side side, Square from, CandidateList& lists);
