#include "display/match_cycle.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "display/layout.h"
#include "engine/move_choice.h"

MatchCycle::MatchCycle(DrawingSurface& surface, RandomSource& rng, EventPump& pump, const StopFlag& stopFlag,
                       Pacing pacing)
    : surface_(surface), rng_(rng), pump_(pump), stopFlag_(stopFlag), pacing_(pacing), setUp_(SetUpPosition) {}

void MatchCycle::PrepareMatch() {
  statistics_ = MatchStatistics{};
  engine_ = EngineState{};
}

void MatchCycle::RunMatchCycle() {
  while (PlayGame()) {
  }
}

bool MatchCycle::PumpAndCheck() {
  pump_.PumpEvents();
  return stopFlag_.Raised();
}

bool MatchCycle::Pause(long pumpCalls) { return pump_.PumpEventsRepeatedly(pumpCalls, stopFlag_); }

bool MatchCycle::PlayGame() {
  // Colour, x, y: the game's own three draws come before the engine's first.
  ChooseGameColour(surface_, rng_);
  origin_ = ChooseLayoutOrigin(surface_, rng_);
  surface_.SetFontSize(kFontSizePoints);

  ++statistics_.gameCounter;
  DrawHeader(surface_, origin_, statistics_.gameCounter, statistics_.winTally[1], statistics_.winTally[2]);
  setUp_(engine_);
  DrawBoardFrame(surface_, origin_);
  DrawHistogram(surface_, origin_, statistics_.lengthHistogram);

  std::int64_t moveNumber = 0;
  std::int64_t gameLength = 0;
  Side winner = Side::Sente;
  std::optional<Move> finalMove;
  for (;;) {
    if (PumpAndCheck()) return false;
    ++moveNumber;
    // The position before this move; the position after it is drawn only when the
    // next move begins, so during the pause the move text names a move whose
    // result is not on the board yet.
    DrawPosition(surface_, origin_, engine_);
    DrawMoveNumber(surface_, origin_, moveNumber);
    DrawSideToMove(surface_, origin_, engine_.sideToMove);

    // The engine's PlayMove would hide the moment between placing and finishing,
    // which is the one the move is shown in: the cycle makes the three steps itself.
    const std::optional<Move> move = ChooseMove(engine_, rng_, candidates_);
    if (!move) {
      // A side that cannot move at all loses, as in shogi; the move it could not
      // make is not counted in the game's length.
      winner = Opponent(engine_.sideToMove);
      gameLength = moveNumber - 1;
      break;
    }
    const PlaceResult placed = PlaceMove(engine_, *move);
    if (placed.gameOver) {
      winner = placed.winner;
      gameLength = moveNumber;
      finalMove = move;
      break;
    }
    DrawMoveText(surface_, origin_, *move, engine_.board);
    if (Pause(pacing_.movePauseCount)) return false;
    FinishMove(engine_, *move);
  }

  if (finalMove) DrawFinalMove(surface_, origin_, *finalMove, engine_.board);
  DrawResult(surface_, origin_, gameLength, winner);
  ++statistics_.winTally[static_cast<int>(winner)];
  ++statistics_.lengthHistogram[std::min<std::int64_t>(gameLength, kHistogramCap)];

  // A stop here leaves the finished game on the screen and in the statistics.
  if (Pause(pacing_.gamePauseCount)) return false;
  surface_.ClearSurface();
  return true;
}
