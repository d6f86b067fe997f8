#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "display/glyph_source.h"
#include "display/pixel_surface.h"
#include "shell/push_buttons.h"

class SettingsSession;

// A small window that the program draws itself, push buttons and all, for a
// window system with no dialog controls of its own. Its layout, focus, keys and
// pointer are all here; a front end makes a fixed window of its size with its
// title, shows its picture and passes input on:
//   - pointer positions in the window's device pixels, as the window system
//     reports them; only the primary button's press and release are passed;
//   - every input returns true when the picture changed, and the front end then
//     calls Paint and shows it again. Input that clicks a button runs the
//     button's handler last and returns false, as the window is going: the
//     front end may destroy the dialog inside that handler.
class DrawnDialog {
 public:
  virtual ~DrawnDialog() = default;
  DrawnDialog(const DrawnDialog&) = delete;
  DrawnDialog& operator=(const DrawnDialog&) = delete;

  virtual std::string_view Title() const = 0;
  // The window's fixed size.
  int DeviceWidth() const { return surface_.DeviceWidth(); }
  int DeviceHeight() const { return surface_.DeviceHeight(); }
  // Device pixels per 96-dpi pixel, when the window moves to a screen of
  // another density. True when it changed: the window takes its new size and
  // repaints.
  bool SetScale(double scale);
  double Scale() const { return surface_.Scale(); }

  // The whole window, painted anew (it is small).
  const PixelSurface& Paint();

  bool KeyPress(DialogKey key, bool shift = false);
  bool PointerPress(int deviceX, int deviceY);
  bool PointerMotion(int deviceX, int deviceY);
  bool PointerRelease(int deviceX, int deviceY);
  // The window's close button, or the close command of its window menu.
  virtual void CloseRequest() = 0;

  // Where the focus is and which button is held.
  const PushButtonRow& Buttons() const { return buttons_; }

 protected:
  DrawnDialog(GlyphSource& glyphs, double scale);

  // The window's size and its buttons in tab order, in 96-dpi pixels.
  void Place(int widthPx, int heightPx, std::vector<PixelRect> buttons);
  PixelSurface& Surface() { return surface_; }

 private:
  // Called again whenever the scale changes: text is measured at the device's
  // own size, which need not scale exactly.
  virtual void LayOut() = 0;
  // Everything on the dialog's face, which is already painted.
  virtual void PaintControls(PixelSurface& surface) = 0;
  virtual void Click(int button) = 0;

  bool Answer(ButtonInput input);
  int LayoutPx(int device) const;

  PixelSurface surface_;
  PushButtonRow buttons_;
  int widthPx_ = 1;
  int heightPx_ = 1;
};

// The settings dialog, laid out by the shared control table, calling the
// shared handlers: a button's click runs Command1_Click or Command2_Click,
// and closing the window runs Form_Unload.
class SettingsDialogView final : public DrawnDialog {
 public:
  SettingsDialogView(SettingsSession& session, GlyphSource& glyphs, double scale = 1.0);

  std::string_view Title() const override;
  void CloseRequest() override;

 private:
  void LayOut() override;
  void PaintControls(PixelSurface& surface) override;
  void Click(int button) override;

  SettingsSession& session_;
  // The control table's index of each button, in tab order.
  std::vector<std::size_t> buttonControls_;
};

// A message box with one OK button, sized to its one line of text: OK, Enter,
// Space or the close button end it; Escape does not.
class MessageBoxView final : public DrawnDialog {
 public:
  MessageBoxView(std::string_view text, std::string_view title, GlyphSource& glyphs, double scale = 1.0);

  std::string_view Title() const override { return title_; }
  void CloseRequest() override { done_ = true; }
  // The box has been closed; the front end takes its window down.
  bool IsDone() const { return done_; }

 private:
  void LayOut() override;
  void PaintControls(PixelSurface& surface) override;
  void Click(int /*button*/) override { done_ = true; }

  std::string text_;
  std::string title_;
  PixelRect textRect_;
  bool done_ = false;
};
