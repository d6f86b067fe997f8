#include "shell/push_buttons.h"

#include <cstdlib>
#include <utility>

void PushButtonRow::SetButtons(std::vector<PixelRect> rects) {
  if (rects == rects_) return;
  rects_ = std::move(rects);
  if (focused_ >= Count()) focused_ = 0;
  held_ = ButtonInput::kNoButton;
  pointerOverHeld_ = false;
}

ButtonInput PushButtonRow::Key(DialogKey key, bool shift) {
  if (rects_.empty()) return {};
  switch (key) {
    case DialogKey::Tab: {
      const int next = (focused_ + (shift ? Count() - 1 : 1)) % Count();
      const bool moved = next != focused_;
      focused_ = next;
      return {moved, ButtonInput::kNoButton};
    }
    case DialogKey::Enter:
    case DialogKey::Space: {
      // A click from the keyboard ends any hold of the pointer, as the window
      // it belongs to is about to go.
      const bool wasPressed = LooksPressed(held_);
      held_ = ButtonInput::kNoButton;
      pointerOverHeld_ = false;
      return {wasPressed, focused_};
    }
    case DialogKey::Escape:
    case DialogKey::Other:
      return {};
  }
  std::abort();
}

ButtonInput PushButtonRow::Press(int x, int y) {
  const int button = ButtonAt(x, y);
  if (button == ButtonInput::kNoButton) return {};
  const bool changed = button != focused_ || !LooksPressed(button);
  focused_ = button;
  held_ = button;
  pointerOverHeld_ = true;
  return {changed, ButtonInput::kNoButton};
}

ButtonInput PushButtonRow::Motion(int x, int y) {
  if (held_ == ButtonInput::kNoButton) return {};
  const bool over = ButtonAt(x, y) == held_;
  const bool changed = over != pointerOverHeld_;
  pointerOverHeld_ = over;
  return {changed, ButtonInput::kNoButton};
}

ButtonInput PushButtonRow::Release(int x, int y) {
  if (held_ == ButtonInput::kNoButton) return {};
  const int button = held_;
  const bool wasPressed = pointerOverHeld_;
  held_ = ButtonInput::kNoButton;
  pointerOverHeld_ = false;
  return {wasPressed, ButtonAt(x, y) == button ? button : ButtonInput::kNoButton};
}

int PushButtonRow::ButtonAt(int x, int y) const {
  for (int i = 0; i < Count(); ++i) {
    const PixelRect& r = Rect(i);
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return ButtonInput::kNoButton;
}
