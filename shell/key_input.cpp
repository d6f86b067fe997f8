#include "shell/key_input.h"

namespace {

// The keysyms a dialog answers, by their numbers in X's keysym table.
constexpr std::uint32_t kTab = 0xFF09;
constexpr std::uint32_t kIsoLeftTab = 0xFE20;
constexpr std::uint32_t kReturn = 0xFF0D;
constexpr std::uint32_t kKeypadEnter = 0xFF8D;
constexpr std::uint32_t kSpace = 0x0020;
constexpr std::uint32_t kEscape = 0xFF1B;

}  // namespace

std::int16_t ShiftState(KeyModifiers modifiers) {
  return static_cast<std::int16_t>((modifiers.shift ? 1 : 0) | (modifiers.control ? 2 : 0) | (modifiers.alt ? 4 : 0));
}

DialogKeyPress DialogKeyOf(std::uint32_t keysym, bool shiftDown) {
  switch (keysym) {
    case kTab:
      return {DialogKey::Tab, shiftDown};
    case kIsoLeftTab:
      return {DialogKey::Tab, true};
    case kReturn:
    case kKeypadEnter:
      return {DialogKey::Enter, shiftDown};
    case kSpace:
      return {DialogKey::Space, shiftDown};
    case kEscape:
      return {DialogKey::Escape, shiftDown};
    default:
      return {DialogKey::Other, shiftDown};
  }
}
