// Speed of the rules engine: whole random games, and destination lists on
// typical positions.

#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "engine/candidates.h"
#include "engine/move_choice.h"

namespace {

// Plays until a king falls (or a side is stuck) and returns the number of moves.
long long PlayOneGame(EngineState& state, RandomSource& rng) {
  SetUpPosition(state);
  for (long long moves = 1;; ++moves) {
    const std::optional<Move> move = ChooseMove(state, rng);
    if (!move) return moves;
    if (PlaceMove(state, *move).gameOver) return moves;
    FinishMove(state, *move);
  }
}

void BM_RandomGames(benchmark::State& bench) {
  SeededRandomSource rng(20261213);
  EngineState state;
  long long moves = 0;
  for (auto _ : bench) {
    moves += PlayOneGame(state, rng);
    benchmark::ClobberMemory();
  }
  bench.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
  bench.counters["moves/game"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RandomGames);

// Positions met along seeded games, from the opening to the crowded-hand middle
// game, so the from-squares cover every kind of piece and drops.
std::vector<EngineState> SamplePositions() {
  SeededRandomSource rng(7);
  std::vector<EngineState> positions;
  EngineState state;
  while (positions.size() < 200) {
    SetUpPosition(state);
    for (int ply = 0;; ++ply) {
      if (ply % 10 == 0) positions.push_back(state);
      const std::optional<Move> move = ChooseMove(state, rng);
      if (!move || PlaceMove(state, *move).gameOver) break;
      FinishMove(state, *move);
    }
  }
  return positions;
}

void BM_CollectDestinations(benchmark::State& bench) {
  std::vector<EngineState> positions = SamplePositions();
  long long calls = 0;
  for (auto _ : bench) {
    for (EngineState& position : positions) {
      const Side side = position.sideToMove;
      CollectFromSquares(position, side);
      for (int k = 0; k < position.candidates.fromCount; ++k) {
        CollectDestinations(position, side, position.candidates.From(k));
        benchmark::DoNotOptimize(position.candidates.toCount);
        ++calls;
      }
    }
  }
  bench.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollectDestinations);

}  // namespace

BENCHMARK_MAIN();
