#include "platform/qt/desktop_start.h"

#include <string_view>
#include <vector>

#include <QApplication>
#include <QChar>
#include <QString>

#include "platform/qt/end_program.h"
#include "platform/qt/instance_lock.h"
#include "platform/qt/japanese_font.h"
#include "platform/qt/message_box.h"
#include "platform/qt/saver_window.h"
#include "platform/qt/settings_dialog.h"

DesktopStart::DesktopStart(int argc, const char* const* argv)
    : argumentText_(Module1::JoinArguments(std::vector<std::string_view>(argv + (argc > 0 ? 1 : 0), argv + argc))),
      programPath_(argc > 0 ? argv[0] : "velmoraq") {}

DesktopStart::~DesktopStart() = default;

bool DesktopStart::AnotherInstanceRunning() { return ::AnotherInstanceRunning(); }

char32_t DesktopStart::UpperCase(char32_t c) { return QChar::toUpper(c); }

void DesktopStart::ShowMessageBox(std::string_view text, std::string_view title) {
  StartApplication();
  ::ShowMessageBox(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                   QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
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
  EndWhenDisplayLost();
  application_ = std::make_unique<QApplication>(qtArgc, qtArgv);
  QApplication::setApplicationName(QStringLiteral("velmoraq"));
  RegisterJapaneseFont();
}
