#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/program_texts.h"

// The settings dialog of a saver that has none, as every front end builds it:
// pixels at 96 dots per inch (the layout's twips, 15 to a pixel) inside the
// dialog's client area.
namespace settings_dialog {

inline constexpr std::string_view kTitle = texts::kSettingsTitle;
inline constexpr int kInnerWidth = 340;
inline constexpr int kInnerHeight = 246;

enum class ControlKind : std::uint8_t { Label, PushButton };

struct Control {
  std::string_view name;
  ControlKind kind;
  std::string_view caption;
  int left, top, width, height;
  int tabIndex;  // only the buttons take focus; OK first
};

// In the order they are drawn, top to bottom.
inline constexpr std::array<Control, 5> kControls{{
    {"Label2", ControlKind::Label, texts::kProgramTitle, 56, 8, 185, 49, 3},
    {"Label1", ControlKind::Label, texts::kNoSettings, 104, 88, 169, 25, 2},
    {"Label3", ControlKind::Label, texts::kCreditLine, 144, 136, 121, 33, 4},
    {"Command1", ControlKind::PushButton, texts::kOkCaption, 120, 192, 73, 25, 0},
    {"Command2", ControlKind::PushButton, texts::kCancelCaption, 216, 192, 81, 25, 1},
}};

}  // namespace settings_dialog

// What the dialog's handlers need from a front end.
class SettingsDesktop {
 public:
  virtual ~SettingsDesktop() = default;
  // Closes the dialog; the front end then runs Form_Unload.
  virtual void UnloadDialog() = 0;
  // Never returns on a desktop; tests record it.
  virtual void EndProgram() = 0;
};

// The dialog's handlers. Both buttons close the dialog, and closing it in any
// way ends the program, once.
class SettingsSession {
 public:
  explicit SettingsSession(SettingsDesktop& desktop) : desktop_(desktop) {}

  void Command1_Click() { desktop_.UnloadDialog(); }
  void Command2_Click() { desktop_.UnloadDialog(); }
  void Form_Unload(std::int16_t& /*Cancel*/) {
    if (unloaded_) return;
    unloaded_ = true;
    desktop_.EndProgram();
  }

 private:
  SettingsDesktop& desktop_;
  bool unloaded_ = false;
};
