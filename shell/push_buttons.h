#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "display/pixel_geometry.h"

// The keys a drawn dialog answers; a front end maps its own key codes to these
// and everything else to Other.
enum class DialogKey : std::uint8_t { Tab, Enter, Space, Escape, Other };

// What one piece of input did to a row of push buttons.
struct ButtonInput {
  static constexpr int kNoButton = -1;
  bool changed = false;  // a button looks different now
  int clicked = kNoButton;
};

// The push buttons of a window that has no platform controls, as desktops make
// them behave:
//   1. one button has the keyboard focus, at first the first; Tab moves it to
//      the next and Shift+Tab to the one before, round the row;
//   2. Enter and Space click the focused button; Escape clicks nothing;
//   3. pressing the pointer on a button focuses it and holds it down; it looks
//      pressed while the pointer stays over it, and is clicked when let go over
//      it; let go anywhere else, nothing is clicked.
// Positions are in the window's pixels at 96 dots per inch.
class PushButtonRow {
 public:
  // The buttons in tab order. The same buttons again change nothing; others
  // keep the focus where the new row still has its place, and let go a hold.
  void SetButtons(std::vector<PixelRect> rects);

  int Count() const { return static_cast<int>(rects_.size()); }
  const PixelRect& Rect(int button) const { return rects_[static_cast<std::size_t>(button)]; }
  int Focused() const { return focused_; }
  bool IsFocused(int button) const { return button == focused_; }
  bool LooksPressed(int button) const { return button == held_ && pointerOverHeld_; }

  ButtonInput Key(DialogKey key, bool shift);
  ButtonInput Press(int x, int y);
  ButtonInput Motion(int x, int y);
  ButtonInput Release(int x, int y);

 private:
  int ButtonAt(int x, int y) const;

  std::vector<PixelRect> rects_;
  int focused_ = 0;
  int held_ = ButtonInput::kNoButton;
  bool pointerOverHeld_ = false;
};
