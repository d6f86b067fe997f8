#pragma once

#include "display/glyph_source.h"
#include "display/pixel_surface.h"
#include "shell/drawn_dialogs.h"

// The frame a drawn dialog wears where the window system leaves framing to
// the program (Wayland): a thin border, a title bar with the dialog's title,
// and a close box as its only button, so there is nothing to minimise or
// maximise. Drawn in the dialog's own look, around the dialog's own picture.
// Plain C++ like the dialog: the front end shows the whole picture, passes
// keys and pointer input on in the window's device pixels, and starts moving
// the window when a press asks for it.
class DialogFrame {
 public:
  // In 96-dpi pixels.
  static constexpr int kBorderPx = 1;
  static constexpr int kTitleBarPx = 24;
  static constexpr int kCloseBoxWidthPx = 20;
  static constexpr int kCloseBoxHeightPx = 18;

  DialogFrame(DrawnDialog& dialog, GlyphSource& glyphs);

  // The whole window, frame and dialog.
  int DeviceWidth() const { return surface_.DeviceWidth(); }
  int DeviceHeight() const { return surface_.DeviceHeight(); }
  // As the dialog's: true when the scale changed and the window takes its new
  // size.
  bool SetScale(double scale);
  const PixelSurface& Paint();

  // Where the dialog's picture starts, and the close box, in device pixels.
  PixelRect ContentArea() const;
  PixelRect CloseBox() const;

  struct PressAnswer {
    bool changed = false;
    // The press was on the title bar: the window system moves the window
    // while the button stays down.
    bool startMove = false;
  };
  bool KeyPress(DialogKey key, bool shift = false) { return dialog_.KeyPress(key, shift); }
  PressAnswer PointerPress(int deviceX, int deviceY);
  bool PointerMotion(int deviceX, int deviceY);
  // A release on the close box that was pressed closes the dialog, as the
  // dialog's close request, and returns false: the window may be gone.
  bool PointerRelease(int deviceX, int deviceY);

 private:
  void Fit();
  int Device(int px) const;
  PixelRect ClosePx() const;

  DrawnDialog& dialog_;
  PixelSurface surface_;
  int widthPx_ = 1;
  int heightPx_ = 1;
  bool closeHeld_ = false;    // pressed on the close box, not yet released
  bool closeSunken_ = false;  // held, and the pointer still over it
};
