#pragma once

#include <string_view>

#include "display/drawing_surface.h"
#include "display/pixel_geometry.h"

class PixelSurface;

// How the drawn dialogs look: a plain light-grey desktop dialog with black
// text, raised push buttons that sink when pressed, and the focused button
// outlined with a dotted focus rectangle inside it. Rectangles are in the
// window's pixels at 96 dots per inch; the surface scales them to the device.
namespace dialog_look {

inline constexpr Colour kFace{240, 240, 240};
inline constexpr Colour kText{0, 0, 0};
// A raised edge two pixels deep: light above and left, shadow below and right.
inline constexpr Colour kHighlight{255, 255, 255};
inline constexpr Colour kLight{227, 227, 227};
inline constexpr Colour kShadow{160, 160, 160};
inline constexpr Colour kDarkShadow{105, 105, 105};
// The outline of the focused button and the dots of its focus rectangle.
inline constexpr Colour kFocusMark{0, 0, 0};

// The desktop's usual dialog text size, as the Windows front end sets it; every
// text here is painted at it, so a window sets it on its surface once.
inline constexpr float kTextPoints = 9.0f;
// Far enough inside a button's outline and raised edge to clear them both.
inline constexpr int kFocusInset = 4;

struct ButtonState {
  bool focused = false;
  bool pressed = false;
};

void PaintFace(PixelSurface& surface, const PixelRect& area);
// Left-aligned at the top of its rectangle, as a static label sets its text,
// on the face or on another background.
void PaintLabel(PixelSurface& surface, const PixelRect& rect, std::string_view caption, Colour under = kFace);
// The caption centred; pressed, it moves one pixel right and down with the face.
void PaintButton(PixelSurface& surface, const PixelRect& rect, std::string_view caption, ButtonState state);

// The height a line of dialog text takes: its em box and the cell's margin.
int TextLineHeightPx();
// How far a line of dialog text advances from where its first character starts.
int TextWidthPx(PixelSurface& surface, std::string_view text);

}  // namespace dialog_look
