#include "platform/x11/desktop_start.h"

#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/fonts/freetype_glyphs.h"
#include "platform/posix/end_program.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/upper_case.h"
#include "platform/x11/dialog_window.h"
#include "platform/x11/saver_window.h"
#include "platform/x11/screen_density.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "shell/drawn_dialogs.h"

DesktopStart::DesktopStart(int argc, const char* const* argv)
    : argumentText_(Module1::JoinArguments(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc))) {}

DesktopStart::~DesktopStart() = default;

// One saver per user and display: the display xcb will connect to, read from
// the same DISPLAY, without connecting.
bool DesktopStart::AnotherInstanceRunning() { return ::AnotherInstanceRunning(X11DisplayKey(std::getenv("DISPLAY"))); }

char32_t DesktopStart::UpperCase(char32_t c) { return ::UpperCase(c); }

X11Connection& DesktopStart::Connect() {
  if (connection_) return *connection_;
  std::string error;
  connection_ = X11Connection::Open(error);
  if (!connection_) EndWithMessage(error, 1);
  FlushBeforeEnd([&x = *connection_] { x.Flush(); });
  glyphs_ = std::make_unique<FreeTypeGlyphs>();
  return *connection_;
}

double DesktopStart::Scale() const { return ScreenScale(connection_->Get(), connection_->Root()); }

void DesktopStart::ShowMessageBox(std::string_view text, std::string_view title) {
  X11Connection& x = Connect();
  MessageBoxView box(text, title, *glyphs_, Scale());
  DialogWindow window(x, box, DialogWindow::Modality::Modal);
  X11Events events(x, [&window](const xcb_generic_event_t& event) { window.Handle(event); });
  window.Show();
  while (!box.IsDone()) events.Wait(std::nullopt);
  window.Hide();
}

void DesktopStart::EndProgram() { ::EndProgram(); }

void DesktopStart::LoadSaverWindow() {
  X11Connection& x = Connect();
  SaverWindow window(x, *glyphs_);
  window.Run();
  ::EndProgram();
}

void DesktopStart::LoadSettingsDialog() {
  X11Connection& x = Connect();
  dialogView_ = std::make_unique<SettingsDialogView>(settings_, *glyphs_, Scale());
  dialog_ = std::make_unique<DialogWindow>(x, *dialogView_, DialogWindow::Modality::Modeless);
  dialogEvents_ = std::make_unique<X11Events>(x, [this](const xcb_generic_event_t& event) { dialog_->Handle(event); });
  dialog_->Show();
}

int DesktopStart::ServeWindows() {
  if (!dialogEvents_) return 0;
  // Closing the dialog ends the program from inside a handler.
  for (;;) dialogEvents_->Wait(std::nullopt);
}

void DesktopStart::UnloadDialog() {
  dialog_->Hide();
  std::int16_t cancel = 0;
  settings_.Form_Unload(cancel);
}
