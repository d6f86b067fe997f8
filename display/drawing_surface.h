#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const Colour&) const = default;
};

// Entries of the classic 16-colour palette that the display uses besides the
// colour of the game.
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kLightGreen{0, 255, 0};
inline constexpr Colour kLightCyan{0, 255, 255};
inline constexpr Colour kLightMagenta{255, 0, 255};
inline constexpr Colour kYellow{255, 255, 0};

// One item of a print: a number (printed with a sign place and a trailing blank)
// or a string (printed as it stands).
using PrintItem = std::variant<long long, std::string_view>;

// Everything the display paints goes through this, so the same layout runs on a
// window, an off-screen image or a recorder in tests. Coordinates are pixels from
// the top-left corner, single-precision, and whatever falls outside is clipped.
class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // Paints everything black and moves the text position to (0, 0); the drawing
  // colour and the font size stay.
  virtual void ClearSurface() = 0;
  virtual void SetDrawingColour(Colour colour) = 0;
  virtual void SetFontSize(float points) = 0;
  // The rectangle with these opposite corners, border included.
  virtual void FillBox(float x1, float y1, float x2, float y2, Colour colour) = 0;
  // A one-pixel line in the drawing colour, or in its own colour (which leaves the
  // drawing colour alone).
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  virtual void DrawLine(float x1, float y1, float x2, float y2, Colour colour) = 0;
  // One pixel in the drawing colour; the next print starts here.
  virtual void PlotPoint(float x, float y) = 0;
  // The items on one line from the text position, the top-left corner of the first
  // character cell there; only the strokes are painted. The text position then
  // moves to the start of the next line.
  virtual void PrintItems(std::initializer_list<PrintItem> items) = 0;
  // The screen in pixels at 96 dots per inch.
  virtual float ScreenWidthPx() const = 0;
  virtual float ScreenHeightPx() const = 0;
};
