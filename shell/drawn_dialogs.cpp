#include "shell/drawn_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "display/pixel_rules.h"
#include "engine/program_texts.h"
#include "shell/dialog_look.h"
#include "shell/settings_session.h"

namespace {

using settings_dialog::ControlKind;
using settings_dialog::kControls;

PixelRect RectOf(const settings_dialog::Control& control) {
  return {control.left, control.top, control.left + control.width, control.top + control.height};
}

// A message box's own proportions, in the manner of the desktop's: the text
// well clear of the frame, the desktop's usual button below it.
constexpr int kBoxSideMargin = 24;
constexpr int kBoxTopMargin = 24;
constexpr int kBoxTextToButton = 22;
constexpr int kBoxBottomMargin = 14;
constexpr int kBoxButtonWidth = 75;
constexpr int kBoxButtonHeight = 23;

}  // namespace

DrawnDialog::DrawnDialog(GlyphSource& glyphs, double scale) : surface_(glyphs, {1, 1, scale}) {
  surface_.SetFontSize(dialog_look::kTextPoints);
}

bool DrawnDialog::SetScale(double scale) {
  if (SanePixelRatio(scale) == surface_.Scale()) return false;
  surface_.RequestSize({widthPx_, heightPx_, scale});
  surface_.ClearSurface();
  LayOut();
  return true;
}

void DrawnDialog::Place(int widthPx, int heightPx, std::vector<PixelRect> buttons) {
  widthPx_ = widthPx;
  heightPx_ = heightPx;
  // Taken at once rather than at the next paint: the front end sizes its window
  // before it asks for the first picture.
  surface_.RequestSize({widthPx, heightPx, surface_.Scale()});
  surface_.ClearSurface();
  buttons_.SetButtons(std::move(buttons));
}

const PixelSurface& DrawnDialog::Paint() {
  // One pixel past the far edges: at some scales the device picture is a
  // column or row wider than the rounded edge of the layout.
  dialog_look::PaintFace(surface_, {0, 0, widthPx_ + 1, heightPx_ + 1});
  PaintControls(surface_);
  return surface_;
}

bool DrawnDialog::KeyPress(DialogKey key, bool shift) { return Answer(buttons_.Key(key, shift)); }

bool DrawnDialog::PointerPress(int deviceX, int deviceY) {
  return Answer(buttons_.Press(LayoutPx(deviceX), LayoutPx(deviceY)));
}

bool DrawnDialog::PointerMotion(int deviceX, int deviceY) {
  return Answer(buttons_.Motion(LayoutPx(deviceX), LayoutPx(deviceY)));
}

bool DrawnDialog::PointerRelease(int deviceX, int deviceY) {
  return Answer(buttons_.Release(LayoutPx(deviceX), LayoutPx(deviceY)));
}

bool DrawnDialog::Answer(ButtonInput input) {
  if (input.clicked == ButtonInput::kNoButton) return input.changed;
  Click(input.clicked);
  return false;
}

// The 96-dpi pixel p whose device pixels hold this one, so that what is hit is
// what is seen: the surface starts p's pixels at p * scale rounded half up, so p
// is the last one starting before device + 1/2.
int DrawnDialog::LayoutPx(int device) const {
  return static_cast<int>(std::ceil((device + 0.5) / surface_.Scale())) - 1;
}

SettingsDialogView::SettingsDialogView(SettingsSession& session, GlyphSource& glyphs, double scale)
    : DrawnDialog(glyphs, scale), session_(session) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    if (kControls[i].kind == ControlKind::PushButton) buttonControls_.push_back(i);
  }
  std::sort(buttonControls_.begin(), buttonControls_.end(),
            [](std::size_t a, std::size_t b) { return kControls[a].tabIndex < kControls[b].tabIndex; });
  LayOut();
}

std::string_view SettingsDialogView::Title() const { return settings_dialog::kTitle; }

void SettingsDialogView::CloseRequest() {
  std::int16_t cancel = 0;
  session_.Form_Unload(cancel);
}

void SettingsDialogView::LayOut() {
  std::vector<PixelRect> buttons;
  for (const std::size_t control : buttonControls_) buttons.push_back(RectOf(kControls[control]));
  Place(settings_dialog::kInnerWidth, settings_dialog::kInnerHeight, std::move(buttons));
}

void SettingsDialogView::PaintControls(PixelSurface& surface) {
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const settings_dialog::Control& control = kControls[i];
    switch (control.kind) {
      case ControlKind::Label:
        dialog_look::PaintLabel(surface, RectOf(control), control.caption);
        break;
      case ControlKind::PushButton: {
        const auto order = std::find(buttonControls_.begin(), buttonControls_.end(), i) - buttonControls_.begin();
        const int button = static_cast<int>(order);
        dialog_look::PaintButton(surface, RectOf(control), control.caption,
                                 {Buttons().IsFocused(button), Buttons().LooksPressed(button)});
        break;
      }
    }
  }
}

void SettingsDialogView::Click(int button) {
  const std::string_view name = kControls[buttonControls_[static_cast<std::size_t>(button)]].name;
  if (name == "Command1") session_.Command1_Click();
  if (name == "Command2") session_.Command2_Click();
}

MessageBoxView::MessageBoxView(std::string_view text, std::string_view title, GlyphSource& glyphs, double scale)
    : DrawnDialog(glyphs, scale), text_(text), title_(title) {
  LayOut();
}

void MessageBoxView::LayOut() {
  // Text is placed a cell margin left of its first stroke.
  const int textWidth = kCellMarginPx + dialog_look::TextWidthPx(Surface(), text_);
  const int width = std::max(textWidth, kBoxButtonWidth) + 2 * kBoxSideMargin;
  const int textLeft = (width - textWidth) / 2;
  textRect_ = {textLeft, kBoxTopMargin, textLeft + textWidth, kBoxTopMargin + dialog_look::TextLineHeightPx()};
  const int buttonLeft = (width - kBoxButtonWidth) / 2;
  const int buttonTop = textRect_.bottom + kBoxTextToButton;
  const PixelRect button{buttonLeft, buttonTop, buttonLeft + kBoxButtonWidth, buttonTop + kBoxButtonHeight};
  Place(width, button.bottom + kBoxBottomMargin, {button});
}

void MessageBoxView::PaintControls(PixelSurface& surface) {
  dialog_look::PaintLabel(surface, textRect_, text_);
  dialog_look::PaintButton(surface, Buttons().Rect(0), texts::kOkCaption,
                           {Buttons().IsFocused(0), Buttons().LooksPressed(0)});
}
