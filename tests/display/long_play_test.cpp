// A saver left running for days: the match cycle plays a million moves with
// pauses that cost nothing, and the heap does not grow from game to game.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <optional>

#include "display/match_cycle.h"
#include "engine/random_source.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORAQ_HEAP_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORAQ_HEAP_REPLACED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VELMORAQ_HEAP_REPLACED)
#include <malloc.h>
#endif

namespace {

// Bytes handed out by the allocator and not yet freed. Only glibc's own malloc
// says; under AddressSanitizer, which brings its own, there is no figure.
std::optional<std::int64_t> HeapInUse() {
#if defined(__GLIBC__) && !defined(VELMORAQ_HEAP_REPLACED)
  return static_cast<std::int64_t>(mallinfo2().uordblks);
#else
  return std::nullopt;
#endif
}

// Draws nothing at all: what is watched is the cycle, the layout's arithmetic
// and the engine.
class NullSurface final : public DrawingSurface {
 public:
  void ClearSurface() override {}
  void SetDrawingColour(Colour) override {}
  void SetFontSize(float) override {}
  void FillBox(float, float, float, float, Colour) override {}
  void DrawLine(float, float, float, float) override {}
  void DrawLine(float, float, float, float, Colour) override {}
  void PlotPoint(float, float) override {}
  void PrintItems(std::initializer_list<PrintItem>) override {}
  float ScreenWidthPx() const override { return 1920.0f; }
  float ScreenHeightPx() const override { return 1080.0f; }
};

// The pump is called once as every move begins, so with no pauses the calls bound
// the moves from above, and at most one call per game (a side with no move left)
// is not a move. It samples the heap as a game begins: after the first hundred
// games, and after the last, once enough moves are played.
class CountingPump final : public EventPump {
 public:
  CountingPump(StopFlag& flag, std::int64_t moves) : flag_(flag), moves_(moves) {}
  void Watch(const MatchCycle& cycle) { cycle_ = &cycle; }

  void PumpEvents() override {
    ++calls;
    const std::int64_t game = cycle_->Statistics().gameCounter;
    if (game == lastGame_) return;
    lastGame_ = game;
    if (game == kSampledGame + 1) heapAfterFirstGames = HeapInUse();
    if (calls - game >= moves_) {
      heapAfterLastGame = HeapInUse();
      flag_.Raise();
    }
  }

  static constexpr std::int64_t kSampledGame = 100;
  std::int64_t calls = 0;
  std::optional<std::int64_t> heapAfterFirstGames;
  std::optional<std::int64_t> heapAfterLastGame;

 private:
  StopFlag& flag_;
  const MatchCycle* cycle_ = nullptr;
  std::int64_t moves_;
  std::int64_t lastGame_ = 0;
};

struct LongPlay {
  StopFlag flag;
  NullSurface surface;
  SeededRandomSource rng{20240613};
  CountingPump pump{flag, kMoves};
  MatchCycle cycle{surface, rng, pump, flag, Pacing{0, 0}};

  static constexpr std::int64_t kMoves = 1'000'000;

  LongPlay() {
    pump.Watch(cycle);
    cycle.PrepareMatch();
    cycle.RunMatchCycle();
  }
  // Stopped as the last game began.
  std::int64_t Finished() const { return cycle.Statistics().gameCounter - 1; }
};

// Under the sanitizers this is where a million moves are watched for faults.
TEST(LongPlay, AMillionMovesKeepTheStatisticsWhole) {
  const LongPlay play;
  const MatchStatistics& stats = play.cycle.Statistics();
  ASSERT_GT(play.Finished(), CountingPump::kSampledGame);
  EXPECT_GE(play.pump.calls - stats.gameCounter, LongPlay::kMoves);
  EXPECT_EQ(stats.winTally[1] + stats.winTally[2], play.Finished());
  EXPECT_EQ(std::accumulate(stats.lengthHistogram.begin(), stats.lengthHistogram.end(), std::int64_t{0}),
            play.Finished());
}

TEST(LongPlay, AMillionMovesLeaveTheHeapAsTheFirstHundredGamesDid) {
  if (!HeapInUse()) GTEST_SKIP() << "heap not measured: this build's allocator is not glibc's";
  const LongPlay play;
  ASSERT_TRUE(play.pump.heapAfterFirstGames && play.pump.heapAfterLastGame);
  EXPECT_EQ(*play.pump.heapAfterLastGame, *play.pump.heapAfterFirstGames)
      << "after " << play.Finished() << " games and at least " << LongPlay::kMoves << " moves";
}

}  // namespace
