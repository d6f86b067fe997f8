#include "shell/command_line.h"

#include <cstdlib>

namespace Module1 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of a well-formed UTF-8 sequence starting at text[i], 0 if none.
std::size_t SequenceLength(std::string_view text, std::size_t i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t smallest = 0;
  if (lead < 0x80) {
    c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1Fu, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0Fu, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07u, smallest = 0x10000;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past the last plane are not characters.
  if (c < smallest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string JoinArguments(const std::vector<std::string_view>& arguments) {
  std::string joined;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += arguments[i];
  }
  return joined;
}

std::u32string DecodeUtf8(std::string_view text, std::size_t most) {
  std::u32string decoded;
  for (std::size_t i = 0; i < text.size() && decoded.size() < most;) {
    char32_t c = 0;
    const std::size_t length = SequenceLength(text, i, c);
    decoded += length == 0 ? kReplacement : c;
    i += length == 0 ? 1 : length;
  }
  return decoded;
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
  // Before the command line is read, so a second start touches nothing for any switch.
  if (platform.AnotherInstanceRunning()) {
    platform.EndProgram();
    return;
  }
  const std::u32string switchText =
      SwitchOf(platform.ArgumentText(), [&platform](char32_t c) { return platform.UpperCase(c); });
  switch (ClassifySwitch(switchText)) {
    case StartSwitch::Password:
      platform.ShowMessageBox(kPasswordMessage, kProgramTitle);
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
