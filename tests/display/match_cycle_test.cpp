#include "display/match_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "cycling_random.h"
#include "display/pump_pacing.h"
#include "recording_surface.h"

namespace {

// Counts its calls and raises the stop flag when told to, as an input handler
// running inside the pump would.
class CountingPump final : public EventPump {
 public:
  explicit CountingPump(StopFlag& flag) : flag_(flag) {}
  void PumpEvents() override {
    ++calls;
    if (calls == stopAt || (raiseWhen && raiseWhen(calls))) flag_.Raise();
  }
  long calls = 0;
  long stopAt = -1;
  std::function<bool(long)> raiseWhen;

 private:
  StopFlag& flag_;
};

// One saver's worth of cycle, with every surface operation stamped with the pump
// calls and random draws made before it.
struct Rig {
  explicit Rig(std::uint64_t seed = 7, Pacing pacing = {}) : rng(seed), cycle(surface, rng, pump, flag, pacing) {
    surface.pumpCalls = &pump.calls;
    surface.draws = &rng.draws;
    cycle.PrepareMatch();
  }

  std::vector<std::size_t> Find(const std::string& text) const {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < surface.ops.size(); ++i) {
      if (surface.ops[i].text == text) at.push_back(i);
    }
    return at;
  }
  std::vector<std::size_t> FindPrefix(const std::string& prefix) const {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < surface.ops.size(); ++i) {
      if (surface.ops[i].text.rfind(prefix, 0) == 0) at.push_back(i);
    }
    return at;
  }
  bool LastOpIsWinner() const {
    const std::string& last = surface.ops.back().text;
    return last == "print 先手の勝ち" || last == "print 後手の勝ち";
  }

  StopFlag flag;
  CountingRandom rng;
  RecordingSurface surface;
  CountingPump pump{flag};
  MatchCycle cycle;
};

std::string N(float v) { return RecordingSurface::Number(v); }

// The coordinates of a recorded "point x,y".
LayoutOrigin PointOf(const std::string& text) {
  const std::size_t comma = text.find(',');
  LayoutOrigin p;
  std::from_chars(text.data() + 6, text.data() + comma, p.x);
  std::from_chars(text.data() + comma + 1, text.data() + text.size(), p.y);
  return p;
}

std::int64_t Sum(const LengthHistogram& h) { return std::accumulate(h.begin(), h.end(), std::int64_t{0}); }

// The number in a closing line "print 以上 N 手を持ちまして".
long ClosingLength(const std::string& text) {
  const std::string prefix = "print 以上 ";
  return std::stol(text.substr(prefix.size()));
}

// Sente's king in the corner, walled in by its own pawns that cannot move either,
// nothing in hand: sente has no move at all.
void SenteHemmedIn(EngineState& state) {
  state = EngineState{};
  state.board(1, 1) = UnpromotedGlyph(Side::Sente, PieceKind::King);
  state.board(2, 1) = UnpromotedGlyph(Side::Sente, PieceKind::Pawn);
  state.board(1, 2) = UnpromotedGlyph(Side::Sente, PieceKind::Pawn);
  state.board(2, 2) = UnpromotedGlyph(Side::Sente, PieceKind::Pawn);
  state.board(9, 9) = UnpromotedGlyph(Side::Gote, PieceKind::King);
  state.sideToMove = Side::Sente;
}

TEST(MatchCycle, PausesCountPumpCallsPerMoveAndPerGame) {
  Rig rig;
  // Stop at the first pump call of the second game.
  rig.pump.raiseWhen = [&rig](long) { return rig.surface.clears == 1; };
  rig.cycle.RunMatchCycle();

  const std::size_t clear = rig.Find("clear").at(0);
  const auto closing = rig.FindPrefix("print 以上 ");
  ASSERT_EQ(closing.size(), 1u);
  const long length = ClosingLength(rig.surface.ops[closing[0]].text);

  // Move k starts with one call and every shown move adds its 99,999 more.
  const auto moveNumbers = rig.FindPrefix("print 第 ");
  ASSERT_EQ(moveNumbers.size(), static_cast<std::size_t>(length));
  for (long k = 1; k <= length; ++k) {
    SCOPED_TRACE(testing::Message() << "move " << k);
    const RecordingSurface::Op& op = rig.surface.ops[moveNumbers[k - 1]];
    EXPECT_EQ(op.text, "print 第 " + std::to_string(k) + " 手");
    EXPECT_EQ(op.pumpCalls, 1 + (k - 1) * 100'000);
  }
  // The capture costs its one call; the game's pause then 999,999.
  EXPECT_EQ(rig.surface.ops[closing[0]].pumpCalls, 1 + (length - 1) * 100'000);
  EXPECT_EQ(rig.surface.ops[clear].pumpCalls, rig.surface.ops[closing[0]].pumpCalls + 999'999);
  EXPECT_EQ(rig.pump.calls, rig.surface.ops[clear].pumpCalls + 1);
}

TEST(MatchCycle, EveryGameOpensWithColourAndOriginDrawsAndShowsMove1BySente) {
  Rig rig(11, Pacing{0, 0});
  rig.pump.raiseWhen = [&rig](long) { return rig.surface.clears == 3; };
  rig.cycle.RunMatchCycle();

  const auto colours = rig.FindPrefix("colour ");
  ASSERT_EQ(colours.size(), 4u);
  std::vector<long> drawsAtGameStart{0};
  for (std::size_t clear : rig.Find("clear")) drawsAtGameStart.push_back(rig.surface.ops[clear].draws);

  for (std::size_t game = 0; game < 4; ++game) {
    SCOPED_TRACE(testing::Message() << "game " << game + 1);
    const long d = drawsAtGameStart[game];
    const std::vector<float>& v = rig.rng.values;
    const RecordingSurface::Op& colour = rig.surface.ops[colours[game]];
    EXPECT_EQ(colour.draws, d + 1);
    EXPECT_EQ(colour.text,
              "colour " +
                  RecordingSurface::Name({255, 255, static_cast<std::uint8_t>(100 + static_cast<int>(155.0 * v[d]))}));
    EXPECT_EQ(rig.surface.ops[colours[game] + 1].text, "font 17");
    // The header's point is the origin itself: x from the second draw, y the third.
    const float ox = static_cast<float>(v[d + 1] * (1920.0 - 700.0));
    const float oy = static_cast<float>(v[d + 2] * (1080.0 - 550.0));
    const RecordingSurface::Op& headerPoint = rig.surface.ops[colours[game] + 2];
    EXPECT_EQ(headerPoint.text, "point " + RecordingSurface::Number(ox) + "," + RecordingSurface::Number(oy));
    if (game == 3) break;  // stopped as its first move began
    // No engine draw before the first move is shown.
    const auto firstMove =
        std::find_if(rig.surface.ops.begin() + static_cast<long>(colours[game]), rig.surface.ops.end(),
                     [](const RecordingSurface::Op& op) { return op.text.rfind("print 第", 0) == 0; });
    ASSERT_NE(firstMove, rig.surface.ops.end());
    EXPECT_EQ(firstMove->text, "print 第 1 手");
    EXPECT_EQ(firstMove->draws, d + 3);
    EXPECT_EQ((firstMove + 3)->text, "print 先手");
  }
}

TEST(MatchCycle, HeaderAndHistogramOfGameNCountTheGamesBefore) {
  Rig rig(3, Pacing{0, 0});
  rig.pump.raiseWhen = [&rig](long) { return rig.surface.clears == 3; };
  rig.cycle.RunMatchCycle();

  const auto closings = rig.FindPrefix("print 以上 ");
  ASSERT_EQ(closings.size(), 3u);
  const auto colours = rig.FindPrefix("colour ");
  ASSERT_EQ(colours.size(), 4u);
  std::int64_t senteWins = 0;
  std::int64_t goteWins = 0;
  LengthHistogram expected{};
  for (std::size_t game = 0; game < 4; ++game) {
    SCOPED_TRACE(testing::Message() << "game " << game + 1);
    const std::size_t header = colours[game] + 3;
    EXPECT_EQ(rig.surface.ops[header].text, "print  " + std::to_string(game + 1) + " 先手 " +
                                                std::to_string(senteWins) + " 後手 " + std::to_string(goteWins) + " ");
    // The bars follow the frame's 56 operations and the 27 of axis and ticks.
    const LayoutOrigin origin = PointOf(rig.surface.ops[header - 1].text);
    const std::size_t firstBar = header + 1 + 56 + 27;
    for (int length = 0; length <= kHistogramCap; ++length) {
      const float x = origin.x + static_cast<float>(length);
      const float end = origin.y + static_cast<float>(350 + 4 * expected[length]);
      ASSERT_EQ(rig.surface.ops[firstBar + length].text,
                "line " + N(x) + "," + N(origin.y + 350.0f) + " " + N(x) + "," + N(end) + " yellow");
    }
    if (game == 3) break;
    const long length = ClosingLength(rig.surface.ops[closings[game]].text);
    ++expected[std::min<long>(length, kHistogramCap)];
    (rig.surface.ops[closings[game] + 2].text == "print 先手の勝ち" ? senteWins : goteWins) += 1;
  }
  const MatchStatistics& stats = rig.cycle.Statistics();
  EXPECT_EQ(stats.gameCounter, 4);
  EXPECT_EQ(stats.winTally[1], senteWins);
  EXPECT_EQ(stats.winTally[2], goteWins);
  EXPECT_EQ(stats.lengthHistogram, expected);
}

TEST(MatchCycle, StopDuringAMovePauseLeavesTheMoveUnfinished) {
  Rig rig;
  rig.pump.stopAt = 1 + 50'000;  // inside the pause of move 1
  rig.cycle.RunMatchCycle();

  EXPECT_EQ(rig.pump.calls, 50'001);
  // The move text (erase box, point, print) was the last thing drawn, right after
  // the move began.
  const std::vector<RecordingSurface::Op>& ops = rig.surface.ops;
  ASSERT_GE(ops.size(), 3u);
  EXPECT_EQ(ops[ops.size() - 3].text.rfind("box ", 0), 0u);
  EXPECT_EQ(ops[ops.size() - 2].text.rfind("point ", 0), 0u);
  EXPECT_EQ(ops.back().text.rfind("print  ", 0), 0u);
  EXPECT_EQ(ops.back().pumpCalls, 1);
  // Without FinishMove the mover stands on both squares and sente still moves.
  const EngineState& engine = rig.cycle.Engine();
  EXPECT_EQ(engine.sideToMove, Side::Sente);
  int occupied = 0;
  for (int file = 1; file <= 9; ++file) {
    for (int rank = 1; rank <= 9; ++rank) occupied += engine.board(file, rank) != Glyph::Empty;
  }
  EXPECT_EQ(occupied, 41);
  EXPECT_EQ(rig.cycle.Statistics().gameCounter, 1);
  EXPECT_EQ(rig.cycle.Statistics().winTally[1] + rig.cycle.Statistics().winTally[2], 0);
}

TEST(MatchCycle, StopDuringTheGamePauseKeepsTheGameCountedAndTheScreen) {
  Rig rig;
  long winnerShownAt = -1;
  rig.pump.raiseWhen = [&](long calls) {
    if (winnerShownAt < 0 && rig.LastOpIsWinner()) winnerShownAt = calls - 1;
    return winnerShownAt >= 0 && calls == winnerShownAt + 10;
  };
  rig.cycle.RunMatchCycle();

  EXPECT_TRUE(rig.LastOpIsWinner());  // no clear
  EXPECT_TRUE(rig.Find("clear").empty());
  const MatchStatistics& stats = rig.cycle.Statistics();
  EXPECT_EQ(stats.gameCounter, 1);
  EXPECT_EQ(stats.winTally[1] + stats.winTally[2], 1);
  const long length = ClosingLength(rig.surface.ops[rig.FindPrefix("print 以上 ").at(0)].text);
  EXPECT_EQ(stats.lengthHistogram[std::min<long>(length, kHistogramCap)], 1);
  EXPECT_EQ(Sum(stats.lengthHistogram), 1);
}

TEST(MatchCycle, SideWithoutAnyMoveLosesAndTheGameStillPauses) {
  Rig rig;
  rig.cycle.SetPositionSetUp(SenteHemmedIn);
  // Stop in the pause after the second game.
  rig.pump.raiseWhen = [&rig](long) { return rig.surface.closings == 2; };
  rig.cycle.RunMatchCycle();

  const std::vector<std::string> texts = rig.surface.Texts();
  const std::size_t firstMove = rig.Find("print 第 1 手").at(0);
  // The move is shown as usual, then straight to the closing line: no move text,
  // no final-move line, and the move that could not be made is not counted.
  EXPECT_EQ(texts[firstMove + 3], "print 先手");
  const std::size_t closing = firstMove + 5;
  EXPECT_EQ(texts[closing], "print 以上 0 手を持ちまして");
  EXPECT_EQ(texts[closing + 2], "print 後手の勝ち");
  EXPECT_EQ(texts[closing + 3], "clear");
  EXPECT_EQ(rig.surface.ops[closing + 3].pumpCalls, 1 + 999'999);

  const auto headers = rig.FindPrefix("print  2 先手");
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(texts[headers[0]], "print  2 先手 0 後手 1 ");
  const MatchStatistics& stats = rig.cycle.Statistics();
  EXPECT_EQ(stats.gameCounter, 2);
  EXPECT_EQ(stats.winTally[1], 0);
  EXPECT_EQ(stats.winTally[2], 2);
  EXPECT_EQ(stats.lengthHistogram[0], 2);
  EXPECT_EQ(rig.pump.calls, 1 + 999'999 + 1 + 1);  // stopped in game 2's pause at its first call
}

TEST(MatchCycle, CountersGoPast32767) {
  Rig rig;
  rig.cycle.SetPositionSetUp(SenteHemmedIn);
  MatchStatistics& stats = rig.cycle.Statistics();
  stats.gameCounter = 32'767;
  stats.winTally = {0, 32'767, 32'767, 0};
  stats.lengthHistogram.fill(32'767);
  rig.pump.raiseWhen = [&rig](long) { return rig.surface.closings == 2; };
  rig.cycle.RunMatchCycle();

  EXPECT_EQ(rig.FindPrefix("print  32768 先手 32767 後手 32767 ").size(), 1u);
  EXPECT_EQ(rig.FindPrefix("print  32769 先手 32767 後手 32768 ").size(), 1u);
  // Game 32769's bar at length 0 stands for 32,768 games, far below the screen.
  const float x = rig.cycle.Origin().x;
  const float y = rig.cycle.Origin().y;
  EXPECT_EQ(rig.Find("line " + N(x) + "," + N(y + 350.0f) + " " + N(x) + "," + N(y + 131'422.0f) + " yellow").size(),
            1u);
  EXPECT_EQ(stats.gameCounter, 32'769);
  EXPECT_EQ(stats.winTally[2], 32'769);
  EXPECT_EQ(stats.lengthHistogram[0], 32'769);
  EXPECT_EQ(stats.lengthHistogram[1], 32'767);
}

TEST(MatchCycle, GamesLongerThan441CountAt441ButShowTheirLength) {
  Rig rig(5, Pacing{0, 0});
  // No pauses: the pump runs once per move. It reads off the closing lines drawn
  // since its last call and forgets the rest, until a game longer than 441 ended.
  std::vector<long> lengths;
  rig.pump.raiseWhen = [&](long) {
    for (const RecordingSurface::Op& op : rig.surface.ops) {
      if (op.text.rfind("print 以上 ", 0) == 0) lengths.push_back(ClosingLength(op.text));
    }
    rig.surface.ops.clear();
    rig.rng.values.clear();
    return !lengths.empty() && lengths.back() > kHistogramCap;
  };
  rig.cycle.RunMatchCycle();

  LengthHistogram expected{};
  for (long length : lengths) ++expected[std::min<long>(length, kHistogramCap)];
  EXPECT_GE(expected[kHistogramCap], 1);
  EXPECT_EQ(rig.cycle.Statistics().lengthHistogram, expected);
}

}  // namespace

namespace {

// A pump that dispatches when PumpPacing says so, as the real one does, and
// notes what the screen would show at each dispatch: everything drawn since the
// last clear. It stops the cycle at the first call of the third game.
class PacedRecordingPump final : public EventPump {
 public:
  PacedRecordingPump(const RecordingSurface& surface, StopFlag& flag)
      : surface_(surface), flag_(flag), pacing_([this] { return static_cast<std::uint64_t>(surface_.ops.size()); }) {}
  void PumpEvents() override {
    if (pacing_.IsDispatchCall()) Dispatch();
    if (surface_.clears == 2) flag_.Raise();
  }
  long dispatches = 0;
  long framesWithoutPosition = 0;

 private:
  void Dispatch() {
    ++dispatches;
    std::size_t sinceClear = 0;
    bool moveShown = false;
    for (std::size_t i = surface_.ops.size(); i-- > 0;) {
      const std::string& text = surface_.ops[i].text;
      if (text == "clear") break;
      ++sinceClear;
      moveShown = moveShown || text.rfind("print 第 ", 0) == 0;
    }
    if (sinceClear > 0 && !moveShown) ++framesWithoutPosition;
  }

  const RecordingSurface& surface_;
  StopFlag& flag_;
  PumpPacing pacing_;
};

// Between two games the screen went from the last game's result to a cleared
// board with no pieces, shown for a whole period before the position came.
TEST(MatchCycle, APacedPumpNeverShowsABoardWithoutItsPosition) {
  StopFlag flag;
  CountingRandom rng(11);
  RecordingSurface surface;
  PacedRecordingPump pump(surface, flag);
  MatchCycle cycle(surface, rng, pump, flag);
  cycle.PrepareMatch();
  cycle.RunMatchCycle();

  ASSERT_EQ(surface.clears, 2);
  EXPECT_GT(pump.dispatches, 2 * 20);
  EXPECT_EQ(pump.framesWithoutPosition, 0);
}

}  // namespace
