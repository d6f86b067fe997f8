#include "shell/desktop_start.h"

#include <QApplication>

#include "platform/end_program.h"
#include "platform/instance_lock.h"
#include "platform/japanese_font.h"
#include "platform/message_box.h"
#include "shell/saver_window.h"
#include "shell/settings_dialog.h"

DesktopStart::DesktopStart(int argc, const char* const* argv)
    : argumentText_(Module1::ArgumentText(argc, argv)), programPath_(argc > 0 ? argv[0] : "velmoraq") {}

DesktopStart::~DesktopStart() = default;

bool DesktopStart::AnotherInstanceRunning() { return ::AnotherInstanceRunning(); }

void DesktopStart::ShowMessageBox(const QString& text, const QString& title) {
  StartApplication();
  ::ShowMessageBox(text, title);
}

void DesktopStart::EndProgram() { ::EndProgram(); }

void DesktopStart::LoadSaverWindow() {
  StartApplication();
  Form1 window(SaverServices{.endProgram = [] { ::EndProgram(); }, .pacing = {}});
  window.Form_Load();
  ::EndProgram();
}

void DesktopStart::LoadSettingsDialog() {
  StartApplication();
  dialog_ = std::make_unique<Form2>([] { ::EndProgram(); });
  dialog_->Form_Load();
}

int DesktopStart::ServeWindows() { return application_ ? application_->exec() : 0; }

void DesktopStart::StartApplication() {
  if (application_) return;
  // Qt sees none of the arguments: a saver switch is not a Qt option, and text
  // such as "-platform x" must not change how the program runs or stop it.
  static int qtArgc = 1;
  static char* qtArgv[] = {const_cast<char*>(programPath_), nullptr};
  application_ = std::make_unique<QApplication>(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("velmoraq"));
  RegisterJapaneseFont();
}
