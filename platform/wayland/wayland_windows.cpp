#include "platform/wayland/wayland_windows.h"

#include <optional>

#include "platform/posix/end_program.h"
#include "platform/wayland/dialog_window.h"
#include "platform/wayland/saver_window.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_events.h"
#include "shell/drawn_dialogs.h"

std::unique_ptr<WaylandWindows> WaylandWindows::Open(std::string& error) {
  std::unique_ptr<WaylandConnection> connection = WaylandConnection::Open(error);
  if (!connection) return nullptr;
  return std::unique_ptr<WaylandWindows>(new WaylandWindows(std::move(connection)));
}

WaylandWindows::WaylandWindows(std::unique_ptr<WaylandConnection> connection) : connection_(std::move(connection)) {}

WaylandWindows::~WaylandWindows() = default;

bool WaylandWindows::OffersLayerShell() const { return connection_->OffersLayerShell(); }

bool WaylandWindows::OffersXdgShell() const { return connection_->OffersXdgShell(); }

void WaylandWindows::Take() {
  FlushBeforeEnd([display = connection_->Display()] { wl_display_flush(display); });
}

int WaylandWindows::Scale() const {
  // Where the compositor will put a new window is its own choice; the first
  // output is the likeliest, and the dialog follows the one it lands on.
  for (const std::unique_ptr<WaylandOutput>& output : connection_->Outputs()) {
    if (output->described) return output->place.scale;
  }
  return 1;
}

double WaylandWindows::DialogScale() { return Scale(); }

void WaylandWindows::RunMessageBox(MessageBoxView& box, GlyphSource& glyphs) {
  WaylandDialogWindow window(*connection_, box, glyphs, Scale());
  WaylandEvents events(*connection_);
  window.Show();
  while (!box.IsDone()) events.Wait(std::nullopt);
  window.Hide();
}

void WaylandWindows::ShowDialog(DrawnDialog& dialog, GlyphSource& glyphs) {
  dialog_ = std::make_unique<WaylandDialogWindow>(*connection_, dialog, glyphs, Scale());
  dialogEvents_ = std::make_unique<WaylandEvents>(*connection_);
  dialog_->Show();
}

void WaylandWindows::HideDialog() { dialog_->Hide(); }

void WaylandWindows::ServeDialog() {
  for (;;) dialogEvents_->Wait(std::nullopt);
}

void WaylandWindows::RunSaver(GlyphSource& glyphs) {
  WaylandSaverWindow window(*connection_, glyphs);
  window.Run();
}
