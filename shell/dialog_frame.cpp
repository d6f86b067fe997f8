#include "shell/dialog_frame.h"

#include <cmath>

#include "display/pixel_rules.h"
#include "shell/dialog_look.h"

namespace {

// A title band a shade darker than the dialog's face, under a dark outline.
constexpr Colour kTitleBand{218, 218, 218};

bool Inside(const PixelRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

void FillRect(PixelSurface& surface, const PixelRect& r, Colour colour) {
  surface.FillBox(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - 1),
                  static_cast<float>(r.bottom - 1), colour);
}

}  // namespace

DialogFrame::DialogFrame(DrawnDialog& dialog, GlyphSource& glyphs)
    : dialog_(dialog), surface_(glyphs, {1, 1, dialog.Scale()}) {
  surface_.SetFontSize(dialog_look::kTextPoints);
  Fit();
}

void DialogFrame::Fit() {
  // The dialog's own size at its scale, so its picture fills the inside exactly.
  const double scale = dialog_.Scale();
  widthPx_ = static_cast<int>(std::ceil(dialog_.DeviceWidth() / scale)) + 2 * kBorderPx;
  heightPx_ = static_cast<int>(std::ceil(dialog_.DeviceHeight() / scale)) + 2 * kBorderPx + kTitleBarPx;
  surface_.RequestSize({widthPx_, heightPx_, scale});
  surface_.ClearSurface();
}

bool DialogFrame::SetScale(double scale) {
  if (!dialog_.SetScale(scale)) return false;
  Fit();
  return true;
}

int DialogFrame::Device(int px) const { return static_cast<int>(std::lround(px * surface_.Scale())); }

PixelRect DialogFrame::ContentArea() const {
  const int left = Device(kBorderPx);
  const int top = Device(kBorderPx + kTitleBarPx);
  return {left, top, left + dialog_.DeviceWidth(), top + dialog_.DeviceHeight()};
}

PixelRect DialogFrame::CloseBox() const { return surface_.ToDevice(ClosePx()); }

PixelRect DialogFrame::ClosePx() const {
  // Centred in the title bar's height, as far from the right edge as from the top.
  const int margin = (kTitleBarPx - kCloseBoxHeightPx) / 2;
  const int right = widthPx_ - kBorderPx - margin;
  const int top = kBorderPx + margin;
  return {right - kCloseBoxWidthPx, top, right, top + kCloseBoxHeightPx};
}

const PixelSurface& DialogFrame::Paint() {
  dialog_look::PaintFace(surface_, {0, 0, widthPx_ + 1, heightPx_ + 1});
  FillRect(surface_, {kBorderPx, kBorderPx, widthPx_ - kBorderPx, kBorderPx + kTitleBarPx}, kTitleBand);
  // The outline, and a line under the title bar, one stroke thick.
  surface_.SetDrawingColour(dialog_look::kDarkShadow);
  const auto w = static_cast<float>(widthPx_ - 1);
  const auto h = static_cast<float>(heightPx_ - 1);
  surface_.DrawLine(0, 0, w, 0);
  surface_.DrawLine(w, 0, w, h);
  surface_.DrawLine(w, h, 0, h);
  surface_.DrawLine(0, h, 0, 0);
  surface_.SetDrawingColour(dialog_look::kShadow);
  const auto under = static_cast<float>(kBorderPx + kTitleBarPx - 1);
  surface_.DrawLine(1, under, w, under);

  const int textTop = kBorderPx + (kTitleBarPx - dialog_look::TextLineHeightPx()) / 2;
  dialog_look::PaintLabel(surface_, {kBorderPx + 7, textTop, widthPx_, textTop + dialog_look::TextLineHeightPx()},
                          dialog_.Title(), kTitleBand);

  const PixelRect box = ClosePx();
  dialog_look::PaintButton(surface_, box, "", {.focused = false, .pressed = closeSunken_});
  // The cross: two diagonals from corner to corner of a square in the middle.
  constexpr int kSide = 8;
  const int shift = closeSunken_ ? 1 : 0;
  const int left = box.left + (box.Width() - kSide) / 2 + shift;
  const int top = box.top + (box.Height() - kSide) / 2 + shift;
  const auto px = [](int v) { return static_cast<float>(v); };
  surface_.SetDrawingColour(dialog_look::kText);
  surface_.DrawLine(px(left), px(top), px(left + kSide), px(top + kSide));
  surface_.DrawLine(px(left + kSide - 1), px(top), px(left - 1), px(top + kSide));

  const PixelRect content = ContentArea();
  surface_.CopyPicture(dialog_.Paint(), content.left, content.top);
  return surface_;
}

DialogFrame::PressAnswer DialogFrame::PointerPress(int deviceX, int deviceY) {
  const PixelRect content = ContentArea();
  if (Inside(content, deviceX, deviceY)) {
    return {dialog_.PointerPress(deviceX - content.left, deviceY - content.top), false};
  }
  if (Inside(CloseBox(), deviceX, deviceY)) {
    closeHeld_ = true;
    closeSunken_ = true;
    return {true, false};
  }
  return {false, deviceY < content.top};
}

bool DialogFrame::PointerMotion(int deviceX, int deviceY) {
  if (closeHeld_) {
    const bool over = Inside(CloseBox(), deviceX, deviceY);
    const bool changed = over != closeSunken_;
    closeSunken_ = over;
    return changed;
  }
  const PixelRect content = ContentArea();
  return dialog_.PointerMotion(deviceX - content.left, deviceY - content.top);
}

bool DialogFrame::PointerRelease(int deviceX, int deviceY) {
  if (closeHeld_) {
    closeHeld_ = false;
    closeSunken_ = false;
    if (!Inside(CloseBox(), deviceX, deviceY)) return true;
    dialog_.CloseRequest();
    return false;
  }
  const PixelRect content = ContentArea();
  return dialog_.PointerRelease(deviceX - content.left, deviceY - content.top);
}
