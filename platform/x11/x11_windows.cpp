#include "platform/x11/x11_windows.h"

#include <optional>

#include "platform/posix/end_program.h"
#include "platform/x11/dialog_window.h"
#include "platform/x11/saver_window.h"
#include "platform/x11/screen_density.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_events.h"
#include "shell/drawn_dialogs.h"

std::unique_ptr<X11Windows> X11Windows::Open(std::string& error) {
  std::unique_ptr<X11Connection> connection = X11Connection::Open(error);
  if (!connection) return nullptr;
  FlushBeforeEnd([&x = *connection] { x.Flush(); });
  return std::unique_ptr<X11Windows>(new X11Windows(std::move(connection)));
}

X11Windows::X11Windows(std::unique_ptr<X11Connection> connection) : connection_(std::move(connection)) {}

X11Windows::~X11Windows() = default;

double X11Windows::DialogScale() { return ScreenScale(connection_->Get(), connection_->Root()); }

void X11Windows::RunMessageBox(MessageBoxView& box, GlyphSource& /*glyphs*/) {
  DialogWindow window(*connection_, box, DialogWindow::Modality::Modal);
  X11Events events(*connection_, [&window](const xcb_generic_event_t& event) { window.Handle(event); });
  window.Show();
  while (!box.IsDone()) events.Wait(std::nullopt);
  window.Hide();
}

void X11Windows::ShowDialog(DrawnDialog& dialog, GlyphSource& /*glyphs*/) {
  dialog_ = std::make_unique<DialogWindow>(*connection_, dialog, DialogWindow::Modality::Modeless);
  dialogEvents_ =
      std::make_unique<X11Events>(*connection_, [this](const xcb_generic_event_t& event) { dialog_->Handle(event); });
  dialog_->Show();
}

void X11Windows::HideDialog() { dialog_->Hide(); }

void X11Windows::ServeDialog() {
  for (;;) dialogEvents_->Wait(std::nullopt);
}

void X11Windows::RunSaver(GlyphSource& glyphs) {
  SaverWindow window(*connection_, glyphs);
  window.Run();
}
