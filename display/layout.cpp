#include "display/layout.h"

#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "engine/program_texts.h"

namespace {

// A square's glyph is printed two pixels inside the square's top-left grid corner;
// file 9 stands at the left.
constexpr int Col(int file) { return 30 * (10 - file); }
// Hand slots continue the board's 30-pixel columns to its right, from slot 10.
constexpr int SlotX(int slot) { return 30 + 30 * slot; }
constexpr int kSenteHandY = 300;  // level with rank 9
constexpr int kGoteHandY = 120;   // level with rank 3

constexpr int kAxisY = 350;

// Each sum in single precision, so every element carries the origin's fraction.
float At(float base, int offset) { return base + static_cast<float>(offset); }

void Erase(DrawingSurface& surface, LayoutOrigin o, int a1, int b1, int a2, int b2) {
  surface.FillBox(At(o.x, a1), At(o.y, b1), At(o.x, a2), At(o.y, b2), kBlack);
}

void PrintAt(DrawingSurface& surface, LayoutOrigin o, int a, int b, std::initializer_list<PrintItem> items) {
  surface.PlotPoint(At(o.x, a), At(o.y, b));
  surface.PrintItems(items);
}

void Line(DrawingSurface& surface, LayoutOrigin o, int a1, int b1, int a2, int b2) {
  surface.DrawLine(At(o.x, a1), At(o.y, b1), At(o.x, a2), At(o.y, b2));
}

void Line(DrawingSurface& surface, LayoutOrigin o, int a1, int b1, int a2, int b2, Colour colour) {
  surface.DrawLine(At(o.x, a1), At(o.y, b1), At(o.x, a2), At(o.y, b2), colour);
}

std::string_view SideLabel(Side side) {
  switch (side) {
    case Side::Sente:
      return texts::kSente;
    case Side::Gote:
      return texts::kGote;
  }
  std::abort();
}

std::string_view WinnerLabel(Side side) {
  switch (side) {
    case Side::Sente:
      return texts::kSenteWins;
    case Side::Gote:
      return texts::kGoteWins;
  }
  std::abort();
}

// The wide box of slot s also covers slot s + 1, so when a hand shrinks by one the
// box of its new last slot wipes the glyph left behind after it.
void DrawHand(DrawingSurface& surface, LayoutOrigin o, const HandList& hand, int y) {
  for (int slot = kFirstHandSlot; slot <= hand.lastUsedSlot; ++slot) {
    Erase(surface, o, 31 + 30 * slot, y + 1, 86 + 30 * slot, y + 26);
    PrintAt(surface, o, SlotX(slot), y, {GlyphText(hand.slots[slot])});
  }
}

}  // namespace

void DrawHeader(DrawingSurface& surface, LayoutOrigin origin, std::int64_t gameCounter, std::int64_t senteWins,
                std::int64_t goteWins) {
  PrintAt(surface, origin, 0, 0, {gameCounter, texts::kSente, senteWins, texts::kGote, goteWins});
}

void DrawBoardFrame(DrawingSurface& surface, LayoutOrigin origin) {
  for (int file = 1; file <= kBoardSize; ++file) PrintAt(surface, origin, 30 + Col(file), 30, {file});
  for (int rank = 1; rank <= kBoardSize; ++rank) PrintAt(surface, origin, 30, 30 + 30 * rank, {rank});
  for (int k = 1; k <= 10; ++k) Line(surface, origin, 28 + 30 * k, 58, 28 + 30 * k, 328);
  for (int k = 1; k <= 10; ++k) Line(surface, origin, 58, 28 + 30 * k, 328, 28 + 30 * k);
}

void DrawHistogram(DrawingSurface& surface, LayoutOrigin origin, const LengthHistogram& histogram) {
  Line(surface, origin, 0, kAxisY, 0, kAxisY - 15, kLightCyan);
  Line(surface, origin, kHistogramCap, kAxisY, kHistogramCap, kAxisY - 15, kLightCyan);
  Line(surface, origin, 0, kAxisY, kHistogramCap, kAxisY, kLightCyan);
  for (int i = 1; i <= 20; ++i) Line(surface, origin, 20 * i, kAxisY, 20 * i, kAxisY - 5, kLightMagenta);
  // Drawn after the magenta ticks so that green wins at 100, 200, 300 and 400.
  for (int i = 1; i <= 4; ++i) Line(surface, origin, 100 * i, kAxisY, 100 * i, kAxisY - 10, kLightGreen);
  for (int length = 0; length <= kHistogramCap; ++length) {
    // Four pixels per game; a bar taller than the screen is left to the clipping.
    const float x = At(origin.x, length);
    const float barEnd = origin.y + static_cast<float>(kAxisY + 4 * histogram[length]);
    surface.DrawLine(x, At(origin.y, kAxisY), x, barEnd, kYellow);
  }
}

void DrawPosition(DrawingSurface& surface, LayoutOrigin origin, const EngineState& state) {
  for (int file = 1; file <= kBoardSize; ++file) {
    for (int rank = 1; rank <= kBoardSize; ++rank) {
      Erase(surface, origin, 31 + Col(file), 31 + 30 * rank, 56 + Col(file), 56 + 30 * rank);
      PrintAt(surface, origin, 30 + Col(file), 30 + 30 * rank, {GlyphText(state.board(file, rank))});
    }
  }
  // Slot 10 of each hand is always erased, so a hand that has just emptied leaves
  // nothing behind.
  Erase(surface, origin, 331, kSenteHandY + 1, 356, kSenteHandY + 26);
  Erase(surface, origin, 331, kGoteHandY + 1, 356, kGoteHandY + 26);
  DrawHand(surface, origin, state.Hand(Side::Sente), kSenteHandY);
  DrawHand(surface, origin, state.Hand(Side::Gote), kGoteHandY);
}

void DrawMoveNumber(DrawingSurface& surface, LayoutOrigin origin, std::int64_t moveNumber) {
  Erase(surface, origin, 238, 0, 340, 30);
  PrintAt(surface, origin, 240, 0, {texts::kMoveNumberBefore, moveNumber, texts::kMoveNumberAfter});
}

void DrawSideToMove(DrawingSurface& surface, LayoutOrigin origin, Side side) {
  Erase(surface, origin, 348, 0, 450, 30);
  PrintAt(surface, origin, 350, 0, {SideLabel(side)});
}

void DrawMoveText(DrawingSurface& surface, LayoutOrigin origin, Move move, const BoardArray& board) {
  Erase(surface, origin, 348, 28, 550, 60);
  PrintAt(surface, origin, 350, 30,
          {move.from.file, move.from.rank, GlyphText(board[move.to]), move.to.file, move.to.rank});
}

void DrawFinalMove(DrawingSurface& surface, LayoutOrigin origin, Move move, const BoardArray& board) {
  PrintAt(surface, origin, 350, 60,
          {move.from.file, move.from.rank, GlyphText(board[move.from]), move.to.file, move.to.rank});
}

void DrawResult(DrawingSurface& surface, LayoutOrigin origin, std::int64_t moveNumber, Side winner) {
  PrintAt(surface, origin, 350, 90, {texts::kResultBefore, moveNumber, texts::kResultAfter});
  PrintAt(surface, origin, 600, 90, {WinnerLabel(winner)});
}
