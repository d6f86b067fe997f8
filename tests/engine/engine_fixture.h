#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/candidates.h"
#include "engine/engine_state.h"
#include "engine/random_source.h"

// Small positions for rule tests: an empty board, pieces put by their glyph text.

inline EngineState EmptyPosition(Side toMove = Side::Sente) {
  EngineState state;
  state.sideToMove = toMove;
  return state;
}

inline void Put(EngineState& state, int file, int rank, std::string_view glyph) {
  state.board(file, rank) = FindGlyph(glyph);
}

// The glyph names the kind only: the engine puts it in the side's hand as a
// capture would, in that side's unpromoted glyph and with its mirror cell.
inline void AddToHand(EngineState& state, Side side, std::string_view glyph) {
  AddToHand(state, side, KindOf(FindGlyph(glyph)));
}

inline std::vector<Square> FromSquares(const EngineState& state, Side side) {
  CandidateList lists;
  CollectFromSquares(state, side, lists);
  std::vector<Square> out;
  out.reserve(static_cast<std::size_t>(lists.fromCount));
  for (int k = 0; k < lists.fromCount; ++k) out.push_back(lists.From(k));
  return out;
}

inline std::vector<Square> Destinations(const EngineState& state, Side side, Square from) {
  CandidateList lists;
  CollectDestinations(state, side, from, lists);
  std::vector<Square> out;
  out.reserve(static_cast<std::size_t>(lists.toCount));
  for (int k = 0; k < lists.toCount; ++k) out.push_back(lists.To(k));
  return out;
}

inline std::vector<Square> Squares(std::initializer_list<std::pair<int, int>> pairs) {
  std::vector<Square> out;
  for (const auto& [file, rank] : pairs)
    out.push_back({static_cast<std::int16_t>(file), static_cast<std::int16_t>(rank)});
  return out;
}

// Hands out the values it was given, in order, and counts the draws.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<float> values) : values_(std::move(values)) {}
  float Next() override { return draws_ < values_.size() ? values_[draws_++] : (++draws_, 0.0f); }
  std::size_t Draws() const { return draws_; }

 private:
  std::vector<float> values_;
  std::size_t draws_ = 0;
};
