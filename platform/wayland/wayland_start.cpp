#include "platform/wayland/wayland_start.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fonts/freetype_glyphs.h"
#include "platform/posix/end_program.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/upper_case.h"
#include "platform/wayland/dialog_window.h"
#include "platform/wayland/saver_window.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_events.h"
#include "shell/drawn_dialogs.h"

WaylandStart::WaylandStart(int argc, const char* const* argv, Module1::StartPlatform& x11,
                           std::function<int()> serveX11)
    : argumentText_(Module1::JoinArguments(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc))),
      x11_(x11),
      serveX11_(std::move(serveX11)) {}

WaylandStart::~WaylandStart() = default;

bool WaylandStart::AnotherInstanceRunning() {
  // Claimed for the Wayland display even where the window then goes to X11:
  // the session is the compositor's, and its own saver is the one to keep.
  return ::AnotherInstanceRunning(WaylandDisplayKey(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR")));
}

char32_t WaylandStart::UpperCase(char32_t c) { return ::UpperCase(c); }

bool WaylandStart::OnWayland(WindowKind window) {
  if (onX11_) return false;
  if (connection_) return true;
  std::string error;
  std::unique_ptr<WaylandConnection> connection = WaylandConnection::Open(error);
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  const DisplayFacts facts{waylandDisplay != nullptr ? waylandDisplay : "",
                           connection != nullptr,
                           connection && connection->OffersLayerShell(),
                           connection && connection->OffersXdgShell(),
                           WaylandNamed(std::getenv("DISPLAY")),
                           error};
  const DisplayChoice choice = ChooseDisplay(facts, window);
  switch (choice.kind) {
    case DisplayKind::Wayland:
      connection_ = std::move(connection);
      FlushBeforeEnd([display = connection_->Display()] { wl_display_flush(display); });
      glyphs_ = std::make_unique<FreeTypeGlyphs>();
      return true;
    case DisplayKind::X11:
      onX11_ = true;
      return false;
    case DisplayKind::None:
      EndWithMessage(choice.error, 1);
  }
  std::abort();
}

int WaylandStart::DialogScale() const {
  // Where the compositor will put a new window is its own choice; the first
  // output is the likeliest, and the dialog follows the one it lands on.
  for (const std::unique_ptr<WaylandOutput>& output : connection_->Outputs()) {
    if (output->described) return output->place.scale;
  }
  return 1;
}

void WaylandStart::ShowMessageBox(std::string_view text, std::string_view title) {
  if (!OnWayland(WindowKind::Dialog)) {
    x11_.ShowMessageBox(text, title);
    return;
  }
  MessageBoxView box(text, title, *glyphs_, DialogScale());
  WaylandDialogWindow window(*connection_, box, *glyphs_, DialogScale());
  WaylandEvents events(*connection_);
  window.Show();
  while (!box.IsDone()) events.Wait(std::nullopt);
  window.Hide();
}

void WaylandStart::EndProgram() { ::EndProgram(); }

void WaylandStart::LoadSaverWindow() {
  if (!OnWayland(WindowKind::Saver)) {
    x11_.LoadSaverWindow();
    ::EndProgram();
  }
  WaylandSaverWindow window(*connection_, *glyphs_);
  window.Run();
  ::EndProgram();
}

void WaylandStart::LoadSettingsDialog() {
  if (!OnWayland(WindowKind::Dialog)) {
    x11_.LoadSettingsDialog();
    return;
  }
  dialogView_ = std::make_unique<SettingsDialogView>(settings_, *glyphs_, DialogScale());
  dialog_ = std::make_unique<WaylandDialogWindow>(*connection_, *dialogView_, *glyphs_, DialogScale());
  dialogEvents_ = std::make_unique<WaylandEvents>(*connection_);
  dialog_->Show();
}

int WaylandStart::ServeWindows() {
  if (onX11_) return serveX11_();
  if (!dialogEvents_) return 0;
  // Closing the dialog ends the program from inside a handler.
  for (;;) dialogEvents_->Wait(std::nullopt);
}

void WaylandStart::UnloadDialog() {
  dialog_->Hide();
  std::int16_t cancel = 0;
  settings_.Form_Unload(cancel);
}
