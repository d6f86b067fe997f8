#include "shell/command_line.h"

#include <QByteArray>
#include <QChar>

#include <cstdlib>

namespace Module1 {

QString ArgumentText(int argc, const char* const* argv) {
  QByteArray joined;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) joined += ' ';
    joined += argv[i];
  }
  return QString::fromUtf8(joined);
}

QString SwitchOf(const QString& argumentText) {
  QString result;
  int taken = 0;
  for (auto it = argumentText.cbegin(); it != argumentText.cend() && taken < 2; ++taken) {
    char32_t c = it->unicode();
    // A surrogate pair is one character; a lone surrogate counts by itself.
    if (it->isHighSurrogate() && it + 1 != argumentText.cend() && (it + 1)->isLowSurrogate()) {
      c = QChar::surrogateToUcs4(*it, *(it + 1));
      ++it;
    }
    ++it;
    if (QChar::isLower(c)) c = QChar::toUpper(c);
    result += QString::fromUcs4(&c, 1);
  }
  return result;
}

StartSwitch ClassifySwitch(const QString& switchText) {
  if (switchText == u"/A") return StartSwitch::Password;
  if (switchText == u"/C") return StartSwitch::Settings;
  if (switchText == u"/P") return StartSwitch::Preview;
  if (switchText.isEmpty()) return StartSwitch::Settings;
  return StartSwitch::Saver;
}

void ProgramStart(StartPlatform& platform) {
  // Before the command line is read, so a second start touches nothing for any switch.
  if (platform.AnotherInstanceRunning()) {
    platform.EndProgram();
    return;
  }
  switch (ClassifySwitch(SwitchOf(platform.ArgumentText()))) {
    case StartSwitch::Password:
      platform.ShowMessageBox(QString::fromUtf8(kPasswordMessage), QString::fromUtf8(kProgramTitle));
      platform.EndProgram();
      return;
    case StartSwitch::Settings:
      platform.LoadSettingsDialog();
      return;
    case StartSwitch::Preview:
      platform.EndProgram();
      return;
    case StartSwitch::Saver:
      platform.LoadSaverWindow();
      return;
  }
  std::abort();
}

}  // namespace Module1
