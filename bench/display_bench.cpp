// Drawing cost of the display: one shown move on the real pixel surface with the
// built-in font at 1920 x 1080, and whole games through the match cycle with no
// pauses.

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>

#include "display/layout.h"
#include "display/match_cycle.h"
#include "display/pixel_surface.h"
#include "display/tracked_surface.h"
#include "engine/move_choice.h"
#include "platform/fonts/freetype_glyphs.h"

namespace {

constexpr LayoutOrigin kOrigin{610.5f, 265.25f};

// A middle-game position with pieces in both hands, reached by seeded play.
EngineState MiddleGame() {
  SeededRandomSource rng(20261213);
  EngineState state;
  CandidateList lists;
  for (;;) {
    SetUpPosition(state);
    for (int moves = 0; moves < 80; ++moves) {
      if (PlayMove(state, rng, lists).GameOver()) break;
      if (moves == 79 && state.Hand(Side::Sente).Count() > 0 && state.Hand(Side::Gote).Count() > 0) return state;
    }
  }
}

// What the cycle draws for every move it shows: position, move number, side to
// move and move text.
void BM_ShownMoveOnPixels(benchmark::State& bench) {
  FreeTypeGlyphs glyphs;
  PixelSurface surface(glyphs, {1920, 1080});
  surface.SetDrawingColour({255, 255, 180});
  surface.SetFontSize(kFontSizePoints);
  const EngineState state = MiddleGame();
  const Move move{{7, 7}, {7, 6}};
  long long moveNumber = 0;
  for (auto _ : bench) {
    ++moveNumber;
    DrawPosition(surface, kOrigin, state);
    DrawMoveNumber(surface, kOrigin, moveNumber);
    DrawSideToMove(surface, kOrigin, state.sideToMove);
    DrawMoveText(surface, kOrigin, move, state.board);
  }
  bench.counters["hand pieces"] = state.Hand(Side::Sente).Count() + state.Hand(Side::Gote).Count();
}
BENCHMARK(BM_ShownMoveOnPixels)->Unit(benchmark::kMicrosecond);

// The two drawings a move repeats most, at the layout's sizes: a square's
// erase box (26 x 26 pixels at 96 dpi) and a piece's glyph printed on it.
void BM_EraseSquare(benchmark::State& bench) {
  FreeTypeGlyphs glyphs;
  PixelSurface surface(glyphs, {1920, 1080});
  for (auto _ : bench) surface.FillBox(kOrigin.x + 61, kOrigin.y + 91, kOrigin.x + 86, kOrigin.y + 116, kBlack);
}
BENCHMARK(BM_EraseSquare)->Unit(benchmark::kNanosecond);

void BM_PrintPieceOnSquare(benchmark::State& bench) {
  FreeTypeGlyphs glyphs;
  PixelSurface surface(glyphs, {1920, 1080});
  surface.SetDrawingColour({255, 255, 180});
  surface.SetFontSize(kFontSizePoints);
  for (auto _ : bench) {
    surface.FillBox(kOrigin.x + 61, kOrigin.y + 91, kOrigin.x + 86, kOrigin.y + 116, kBlack);
    surface.PlotPoint(kOrigin.x + 60, kOrigin.y + 90);
    surface.PrintItems({"歩"});
  }
}
BENCHMARK(BM_PrintPieceOnSquare)->Unit(benchmark::kNanosecond);

// Draws nothing: what the cycle and the engine cost without the drawing.
class NullSurface final : public DrawingSurface {
 public:
  void ClearSurface() override { cleared = true; }
  void SetDrawingColour(Colour) override {}
  void SetFontSize(float) override {}
  void FillBox(float, float, float, float, Colour) override {}
  void DrawLine(float, float, float, float) override {}
  void DrawLine(float, float, float, float, Colour) override {}
  void PlotPoint(float, float) override {}
  void PrintItems(std::initializer_list<PrintItem>) override {}
  float ScreenWidthPx() const override { return 1920.0f; }
  float ScreenHeightPx() const override { return 1080.0f; }
  bool cleared = false;
};

// Raises the stop flag at the first pump call after the surface was cleared,
// that is when the next game begins.
// Each call first runs `shown`, where a window would show what was drawn.
class GameEndPump final : public EventPump {
 public:
  GameEndPump(StopFlag& flag, const bool& cleared) : flag_(flag), cleared_(cleared) {}
  void PumpEvents() override {
    ++calls;
    if (shown) shown();
    if (cleared_) flag_.Raise();
  }
  long long calls = 0;
  std::function<void()> shown;

 private:
  StopFlag& flag_;
  const bool& cleared_;
};

// Games through the whole cycle, pause counts at zero, each iteration one game.
// Returns how many moves were played.
template <typename Surface>
double RunGames(benchmark::State& bench, Surface& surface, bool& cleared, std::function<void()> shown = {}) {
  SeededRandomSource rng(20261213);
  StopFlag flag;
  GameEndPump pump(flag, cleared);
  pump.shown = std::move(shown);
  MatchCycle cycle(surface, rng, pump, flag, Pacing{0, 0});
  cycle.PrepareMatch();
  long long games = 0;
  for (auto _ : bench) {
    flag.Clear();
    cleared = false;
    cycle.RunMatchCycle();
    ++games;
  }
  // Every move takes one pump call; each game's run ends with the next game's first.
  const auto moves = static_cast<double>(pump.calls - games);
  bench.counters["moves/game"] = benchmark::Counter(moves, benchmark::Counter::kAvgIterations);
  bench.counters["time/move"] = benchmark::Counter(moves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  return moves;
}

void BM_HeadlessGameNullSurface(benchmark::State& bench) {
  NullSurface surface;
  RunGames(bench, surface, surface.cleared);
}
BENCHMARK(BM_HeadlessGameNullSurface)->Unit(benchmark::kMillisecond);

// The pixel surface reports its clearing through this wrapper.
class ClearWatch final : public DrawingSurface {
 public:
  explicit ClearWatch(DrawingSurface& inner) : inner_(inner) {}
  void ClearSurface() override {
    cleared = true;
    inner_.ClearSurface();
  }
  void SetDrawingColour(Colour c) override { inner_.SetDrawingColour(c); }
  void SetFontSize(float p) override { inner_.SetFontSize(p); }
  void FillBox(float x1, float y1, float x2, float y2, Colour c) override { inner_.FillBox(x1, y1, x2, y2, c); }
  void DrawLine(float x1, float y1, float x2, float y2) override { inner_.DrawLine(x1, y1, x2, y2); }
  void DrawLine(float x1, float y1, float x2, float y2, Colour c) override { inner_.DrawLine(x1, y1, x2, y2, c); }
  void PlotPoint(float x, float y) override { inner_.PlotPoint(x, y); }
  void PrintItems(std::initializer_list<PrintItem> items) override { inner_.PrintItems(items); }
  float ScreenWidthPx() const override { return inner_.ScreenWidthPx(); }
  float ScreenHeightPx() const override { return inner_.ScreenHeightPx(); }
  bool cleared = false;

 private:
  DrawingSurface& inner_;
};

void BM_HeadlessGamePixelSurface(benchmark::State& bench) {
  FreeTypeGlyphs glyphs;
  PixelSurface pixels(glyphs, {1920, 1080});
  ClearWatch surface(pixels);
  RunGames(bench, surface, surface.cleared);
}
BENCHMARK(BM_HeadlessGamePixelSurface)->Unit(benchmark::kMillisecond);

// The same games, the changes taken at every pump call as the X11 window takes
// them: against the game above, what finding them costs. The counters say what
// a window is then sent per move, against the area the tracked surface bounds,
// which was sent before.
void BM_HeadlessGameChangesTaken(benchmark::State& bench) {
  FreeTypeGlyphs glyphs;
  PixelSurface pixels(glyphs, {1920, 1080});
  pixels.KeepChanges();
  TrackedSurface tracked(pixels);
  ClearWatch surface(tracked);
  double rectangles = 0;
  double changed = 0;
  double bounded = 0;
  const double moves = RunGames(bench, surface, surface.cleared, [&] {
    for (const PixelRect& r : pixels.TakeChanges()) {
      ++rectangles;
      changed += static_cast<double>(r.Width()) * r.Height();
    }
    const PixelRect area = pixels.ToDevice(tracked.TakeChangedArea());
    bounded += static_cast<double>(area.Width()) * area.Height();
  });
  bench.counters["rects/move"] = rectangles / moves;
  bench.counters["changed px/move"] = changed / moves;
  bench.counters["bounded px/move"] = bounded / moves;
}
BENCHMARK(BM_HeadlessGameChangesTaken)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
