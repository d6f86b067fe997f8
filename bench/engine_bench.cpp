// Speed of the rules engine: whole random games, and destination lists on
// typical positions.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/candidates.h"
#include "engine/game.h"

namespace {

void BM_RandomGames(benchmark::State& bench) {
  SeededRandomSource rng(20261213);
  EngineState state;
  long long moves = 0;
  for (auto _ : bench) {
    moves += PlayGame(state, rng).length;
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
  CandidateList lists;
  while (positions.size() < 200) {
    SetUpPosition(state);
    for (int ply = 0;; ++ply) {
      if (ply % 10 == 0) positions.push_back(state);
      if (PlayMove(state, rng, lists).GameOver()) break;
    }
  }
  return positions;
}

void BM_CollectDestinations(benchmark::State& bench) {
  const std::vector<EngineState> positions = SamplePositions();
  CandidateList lists;
  long long calls = 0;
  for (auto _ : bench) {
    for (const EngineState& position : positions) {
      const Side side = position.sideToMove;
      CollectFromSquares(position, side, lists);
      for (int k = 0; k < lists.fromCount; ++k) {
        CollectDestinations(position, side, lists.From(k), lists);
        benchmark::DoNotOptimize(lists.toCount);
        ++calls;
      }
    }
  }
  bench.counters["calls/s"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CollectDestinations);

}  // namespace

BENCHMARK_MAIN();
