#pragma once

#include <memory>
#include <string>

#include "platform/posix/window_system.h"

class DialogWindow;
class X11Connection;
class X11Events;

// The program's windows on an X server: the saver window, and the drawn
// dialogs as windows that the window manager frames.
class X11Windows final : public WindowSystem {
 public:
  // Connects to the server DISPLAY names; null, with one line in error, when
  // it cannot.
  static std::unique_ptr<X11Windows> Open(std::string& error);
  ~X11Windows() override;

  double DialogScale() override;
  void RunMessageBox(MessageBoxView& box, GlyphSource& glyphs) override;
  void ShowDialog(DrawnDialog& dialog, GlyphSource& glyphs) override;
  void HideDialog() override;
  [[noreturn]] void ServeDialog() override;
  [[noreturn]] void RunSaver(GlyphSource& glyphs) override;

 private:
  explicit X11Windows(std::unique_ptr<X11Connection> connection);

  std::unique_ptr<X11Connection> connection_;
  std::unique_ptr<DialogWindow> dialog_;
  std::unique_ptr<X11Events> dialogEvents_;
};
