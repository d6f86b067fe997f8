#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

namespace Module1 {

inline constexpr char kProgramTitle[] = "Velmoraq";
// Ends in plain ASCII "m(_ _)m", not in full-width forms.
inline constexpr char kPasswordMessage[] = "パスワードには対応していませんm(_ _)m";

enum class StartSwitch : std::uint8_t { Password, Settings, Preview, Saver };

// The desktop hands the arguments over one by one and as bytes; they are joined
// in order with single blanks. Bytes that are not UTF-8 become replacement
// characters, so any argument is some text.
QString ArgumentText(int argc, const char* const* argv);

// The first two characters of the argument text (the whole text when shorter),
// lower-case letters made upper-case. Characters are code points, so a letter
// outside the basic plane counts as one.
QString SwitchOf(const QString& argumentText);

StartSwitch ClassifySwitch(const QString& switchText);

// What start-up needs from the desktop; tests put a recorder in its place.
class StartPlatform {
 public:
  virtual ~StartPlatform() = default;
  virtual bool AnotherInstanceRunning() = 0;
  virtual QString ArgumentText() = 0;
  // Returns once the user has closed the box.
  virtual void ShowMessageBox(const QString& text, const QString& title) = 0;
  // On the desktop these two never return; a recorder does.
  virtual void EndProgram() = 0;
  virtual void LoadSaverWindow() = 0;
  // Shows the dialog and returns at once.
  virtual void LoadSettingsDialog() = 0;
};

void ProgramStart(StartPlatform& platform);

}  // namespace Module1
