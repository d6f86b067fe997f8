#include "platform/linux/linux_start.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/fonts/freetype_glyphs.h"
#include "platform/posix/descriptor_shortage.h"
#include "platform/posix/end_program.h"
#include "platform/posix/environment.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/upper_case.h"
#include "platform/posix/window_system.h"
#include "platform/wayland/wayland_windows.h"
#include "platform/x11/display_key.h"
#include "platform/x11/hosted_saver.h"
#include "platform/x11/x11_windows.h"
#include "shell/drawn_dialogs.h"

LinuxStart::LinuxStart(int argc, const char* const* argv)
    : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc), argumentText_(Module1::JoinArguments(arguments_)) {}

LinuxStart::~LinuxStart() = default;

bool LinuxStart::AnotherInstanceRunning() {
  // The check takes a socket, and would only warn without one; the display's
  // connection would then fail for the same want. One line says so instead.
  EndIfNoDescriptorLeft();
  // Claimed for the Wayland display even where the window then goes to X11:
  // the session is the compositor's, and its own saver is the one to keep.
  // Otherwise the display xcb will connect to, read from the same DISPLAY,
  // without connecting.
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  if (IsNamed(waylandDisplay)) {
    return ::AnotherInstanceRunning(WaylandDisplayKey(waylandDisplay, std::getenv("XDG_RUNTIME_DIR")));
  }
  return ::AnotherInstanceRunning(X11DisplayKey(std::getenv("DISPLAY")));
}

char32_t LinuxStart::UpperCase(char32_t c) { return ::UpperCase(c); }

WindowSystem& LinuxStart::Windows(WindowKind window) {
  if (windows_) return *windows_;
  const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
  std::string error;
  std::unique_ptr<WaylandWindows> wayland;
  // Without a name libwayland would try "wayland-0": never ask a compositor
  // that the session does not name.
  if (IsNamed(waylandDisplay)) wayland = WaylandWindows::Open(error);
  const DisplayFacts facts{IsNamed(waylandDisplay) ? waylandDisplay : "",
                           wayland != nullptr,
                           wayland && wayland->OffersLayerShell(),
                           wayland && wayland->OffersXdgShell(),
                           IsNamed(std::getenv("DISPLAY")),
                           error};
  const DisplayChoice choice = ChooseDisplay(facts, window);
  switch (choice.kind) {
    case DisplayKind::Wayland:
      wayland->Take();
      windows_ = std::move(wayland);
      break;
    case DisplayKind::X11: {
      wayland.reset();
      std::string x11Error;
      windows_ = X11Windows::Open(x11Error);
      if (!windows_) EndWithMessage(x11Error, 1);
      break;
    }
    case DisplayKind::None:
      EndWithMessage(choice.error, 1);
  }
  glyphs_ = std::make_unique<FreeTypeGlyphs>();
  return *windows_;
}

void LinuxStart::ShowMessageBox(std::string_view text, std::string_view title) {
  WindowSystem& windows = Windows(WindowKind::Dialog);
  MessageBoxView box(text, title, *glyphs_, windows.DialogScale());
  windows.RunMessageBox(box, *glyphs_);
}

void LinuxStart::EndProgram() { ::EndProgram(); }

void LinuxStart::LoadSaverWindow() {
  Windows(WindowKind::Saver).RunSaver(*glyphs_);
  ::EndProgram();
}

void LinuxStart::LoadSettingsDialog() {
  WindowSystem& windows = Windows(WindowKind::Dialog);
  dialogView_ = std::make_unique<SettingsDialogView>(settings_, *glyphs_, windows.DialogScale());
  windows.ShowDialog(*dialogView_, *glyphs_);
}

HostRequest LinuxStart::HostWindow() { return ReadHostRequest(arguments_, std::getenv("XSCREENSAVER_WINDOW")); }

void LinuxStart::LoadHostedSaver(const HostRequest& request) { RunHostedSaver(request); }

void LinuxStart::EndWithMessage(std::string_view text, int status) { ::EndWithMessage(text, status); }

void LinuxStart::ServeWindows() {
  if (dialogView_) windows_->ServeDialog();
}

void LinuxStart::UnloadDialog() {
  windows_->HideDialog();
  std::int16_t cancel = 0;
  settings_.Form_Unload(cancel);
}
