#pragma once

#include <cstdint>

#include "display/drawing_surface.h"
#include "display/game_choices.h"
#include "display/statistics.h"
#include "engine/engine_state.h"

// The nine drawing groups of the screen. Each places its elements at whole-pixel
// offsets from the origin of the game, keeps no state, and erases with a black
// box whatever it prints again during a game.

void DrawHeader(DrawingSurface& surface, LayoutOrigin origin, std::int64_t gameCounter, std::int64_t senteWins,
                std::int64_t goteWins);
void DrawBoardFrame(DrawingSurface& surface, LayoutOrigin origin);
void DrawHistogram(DrawingSurface& surface, LayoutOrigin origin, const LengthHistogram& histogram);
// The 81 squares and both hands as the state holds them.
void DrawPosition(DrawingSurface& surface, LayoutOrigin origin, const EngineState& state);
void DrawMoveNumber(DrawingSurface& surface, LayoutOrigin origin, std::int64_t moveNumber);
void DrawSideToMove(DrawingSurface& surface, LayoutOrigin origin, Side side);
// The move just placed, with the glyph now on its destination (promoted if it was).
void DrawMoveText(DrawingSurface& surface, LayoutOrigin origin, Move move, const BoardArray& board);
// The king-capturing move, with the glyph still on its source: such a move
// changes nothing on the board.
void DrawFinalMove(DrawingSurface& surface, LayoutOrigin origin, Move move, const BoardArray& board);
void DrawResult(DrawingSurface& surface, LayoutOrigin origin, std::int64_t moveNumber, Side winner);
