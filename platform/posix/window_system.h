#pragma once

class DrawnDialog;
class GlyphSource;
class MessageBoxView;

// One window system under the Linux start-up, X11 or Wayland, already reached.
// The start-up chooses it and keeps everything that does not depend on it (the
// switches, the instance claim, the dialogs' faces and handlers); what is left
// is showing the windows and serving their events.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Device pixels per 96-dpi pixel for a dialog about to be shown.
  virtual double DialogScale() = 0;
  // Shows the box as a modal dialog, serves events until the user has closed
  // it, and hides it.
  virtual void RunMessageBox(MessageBoxView& box, GlyphSource& glyphs) = 0;
  // Shows the settings dialog and returns at once; ServeDialog serves it.
  virtual void ShowDialog(DrawnDialog& dialog, GlyphSource& glyphs) = 0;
  virtual void HideDialog() = 0;
  // Closing the dialog ends the program from inside a handler.
  [[noreturn]] virtual void ServeDialog() = 0;
  // The saver window's whole life; the program ends inside it.
  [[noreturn]] virtual void RunSaver(GlyphSource& glyphs) = 0;
};
