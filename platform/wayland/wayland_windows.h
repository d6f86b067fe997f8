#pragma once

#include <memory>
#include <string>

#include "platform/posix/window_system.h"

class WaylandConnection;
class WaylandDialogWindow;
class WaylandEvents;

// The program's windows on a Wayland compositor: the saver as layer-shell
// surfaces, the drawn dialogs as xdg-shell toplevels.
class WaylandWindows final : public WindowSystem {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names; null, with one line in
  // error where it is known, when it cannot.
  static std::unique_ptr<WaylandWindows> Open(std::string& error);
  ~WaylandWindows() override;

  // What the compositor offers, for the choice of window system.
  bool OffersLayerShell() const;
  bool OffersXdgShell() const;
  // From here on the program's windows go here; the program's last requests
  // reach the compositor before it ends.
  void Take();

  double DialogScale() override;
  void RunMessageBox(MessageBoxView& box, GlyphSource& glyphs) override;
  void ShowDialog(DrawnDialog& dialog, GlyphSource& glyphs) override;
  void HideDialog() override;
  [[noreturn]] void ServeDialog() override;
  [[noreturn]] void RunSaver(GlyphSource& glyphs) override;

 private:
  explicit WaylandWindows(std::unique_ptr<WaylandConnection> connection);
  int Scale() const;

  std::unique_ptr<WaylandConnection> connection_;
  std::unique_ptr<WaylandDialogWindow> dialog_;
  std::unique_ptr<WaylandEvents> dialogEvents_;
};
