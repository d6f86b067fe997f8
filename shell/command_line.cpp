#include "shell/command_line.h"

#include <cstdlib>

#include "display/text_format.h"
#include "engine/program_texts.h"

namespace Module1 {

std::string JoinArguments(const std::vector<std::string_view>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::u32string SwitchOf(std::string_view argumentText, const std::function<char32_t(char32_t)>& upperCase) {
  std::u32string result = DecodeUtf8(argumentText, 2);
  for (char32_t& c : result) c = upperCase(c);
  return result;
}

StartSwitch ClassifySwitch(std::u32string_view switchText) {
  if (switchText == U"/A") return StartSwitch::Password;
  if (switchText == U"/C") return StartSwitch::Settings;
  if (switchText == U"/P") return StartSwitch::Preview;
  if (switchText.empty()) return StartSwitch::Settings;
  return StartSwitch::Saver;
}

void ProgramStart(StartPlatform& platform) {
  // A daemon's window wins over every switch ("/s" included), and the daemon
  // decides how many savers run: one per monitor, a preview beside them, a
  // new one in the window of the last as it ends. So no claim is taken for it.
  const HostRequest host = platform.HostWindow();
  switch (host.kind) {
    case HostRequest::Kind::NotHosted:
      break;
    case HostRequest::Kind::Invalid:
      platform.EndWithMessage(host.error, 2);
      return;
    case HostRequest::Kind::RootWindow:
    case HostRequest::Kind::Window:
      platform.LoadHostedSaver(host);
      return;
  }
  // Before the command line is read, so a second start touches nothing for any switch.
  if (platform.AnotherInstanceRunning()) {
    platform.EndProgram();
    return;
  }
  const std::u32string switchText =
      SwitchOf(platform.ArgumentText(), [&platform](char32_t c) { return platform.UpperCase(c); });
  switch (ClassifySwitch(switchText)) {
    case StartSwitch::Password:
      platform.ShowMessageBox(texts::kPasswordMessage, texts::kProgramTitle);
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
